; The same system call macro and equates as prelude.asm, in the dialect of
; Debian's z80asm: labels take a colon, "name: equ" and "name: macro".

bcall:  macro addr          ; call a system routine
        rst 28h
        dw addr
        endm

; RAM
OP1:            equ 8478h   ; floating-point register 1 (11 bytes)
curRow:         equ 844Bh   ; home-screen cursor row
curCol:         equ 844Ch   ; home-screen cursor column, just after curRow
plotSScreen:    equ 9340h   ; the 768-byte graph buffer
appBackUpScreen: equ 9872h  ; 768 bytes of RAM the system leaves to programs

; System routines
_ChkFindSym:    equ 42F1h   ; find a variable by the name in OP1
_GetKey:        equ 4972h   ; wait for a key, return its code in A
_PutC:          equ 4504h   ; show A at the cursor and advance it
_PutMap:        equ 4501h   ; show A at the cursor, cursor kept

; Variable types and flags
ProgObj:        equ 05h
shiftFlags:     equ 12h     ; offset from IY
shiftAlpha:     equ 4
shiftALock:     equ 6

; Key codes from _GetKey (digits and capital letters run in order)
kEnter:         equ 05h
kDel:           equ 0Ah
k0:             equ 8Eh
kSpace:         equ 99h
kCapA:          equ 9Ah

        org 9D95h           ; where a program runs from
