# Installing Quarvel on a Linux desktop: the program, its printing module and
# clipboard keeper, its manual page, the routine files, a desktop entry that starts the program in the routines'
# folder, AppStream metadata and the icon in the hicolor theme.
include(GNUInstallDirs)

set(QUARVEL_APP_ID "example.drv.Quarvel")

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quarvel_cups LIBRARY DESTINATION ${QUARVEL_MODULE_DIR})
install(TARGETS quarvel_clipboard_keeper RUNTIME DESTINATION ${QUARVEL_LIBEXEC_DIR})
# The manual page names the installed paths, so it too is finished at install
# time: its facts now, its paths (kept as @MAN_...@ until then) once the
# prefix is known.
foreach(dir ROUTINESDIR BINDIR MODULEDIR LIBEXECDIR DATADIR)
    set(MAN_${dir} "@MAN_${dir}@")
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/resources/man/quarvel.1.in ${PROJECT_BINARY_DIR}/man/quarvel.1.in @ONLY)
install(CODE "
    set(prefix \"\${CMAKE_INSTALL_PREFIX}\")
    set(MAN_ROUTINESDIR \"\${prefix}/${CMAKE_INSTALL_DATADIR}/quarvel/routines\")
    set(MAN_BINDIR \"\${prefix}/${CMAKE_INSTALL_BINDIR}\")
    set(MAN_MODULEDIR \"\${prefix}/${QUARVEL_MODULE_DIR}\")
    set(MAN_LIBEXECDIR \"\${prefix}/${QUARVEL_LIBEXEC_DIR}\")
    set(MAN_DATADIR \"\${prefix}/${CMAKE_INSTALL_DATADIR}\")
    # A hyphen in roff is a hyphen, not the minus sign a path holds.
    foreach(dir ROUTINESDIR BINDIR MODULEDIR LIBEXECDIR DATADIR)
        string(REPLACE \"-\" \"\\\\-\" MAN_\${dir} \"\${MAN_\${dir}}\")
    endforeach()
    configure_file(\"${PROJECT_BINARY_DIR}/man/quarvel.1.in\" \"${PROJECT_BINARY_DIR}/install/quarvel.1\" @ONLY)
    file(INSTALL \"${PROJECT_BINARY_DIR}/install/quarvel.1\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man1\")
")

# The routine files the catalogue names, and no other file of samples/.
list(TRANSFORM QUARVEL_ROUTINE_FILES PREPEND ${PROJECT_SOURCE_DIR}/samples/ OUTPUT_VARIABLE routine_paths)
install(FILES ${routine_paths} DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvel/routines)

foreach(size 16 32 48 64 128 256)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/quarvel-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${QUARVEL_APP_ID}.png)
endforeach()

configure_file(${PROJECT_SOURCE_DIR}/resources/quarvel.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${QUARVEL_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/${QUARVEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The desktop entry names the installed program and folder by absolute path,
# so it is written at install time, when the prefix is known (cmake --install
# --prefix may change it); file(INSTALL) still honours DESTDIR.
install(CODE "
    set(QUARVEL_APP_ID \"${QUARVEL_APP_ID}\")
    set(QUARVEL_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    set(QUARVEL_ROUTINESDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/quarvel/routines\")
    configure_file(\"${PROJECT_SOURCE_DIR}/resources/quarvel.desktop.in\"
                   \"${PROJECT_BINARY_DIR}/install/${QUARVEL_APP_ID}.desktop\" @ONLY)
    file(INSTALL \"${PROJECT_BINARY_DIR}/install/${QUARVEL_APP_ID}.desktop\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications\")
")
