#!/bin/sh
# The tests' print servers' backend (cups_server.sh): writes each job's
# document, a PDF, into the folder its device names
# (quarvel-printout:FOLDER), as QUEUE-job_ID.pdf. The file appears whole:
# it is written beside, then renamed.
#   as CUPS runs a backend: JOB USER TITLE COPIES OPTIONS [FILE]
if [ $# -eq 0 ]; then
    echo 'file quarvel-printout "Unknown" "The tests'"'"' printouts"'
    exit 0
fi
folder=${DEVICE_URI#quarvel-printout:}
name="$folder/${PRINTER:-printer}-job_$1.pdf"
if [ $# -ge 6 ]; then
    cat "$6" >"$name.part" || exit 1
else
    cat >"$name.part" || exit 1
fi
chmod 644 "$name.part"
mv "$name.part" "$name"
