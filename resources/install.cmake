# Installing Quarvel on a Linux desktop: the program, its printing module and
# clipboard keeper, its manual page, the routine files, a desktop entry that starts the program in the routines'
# folder, AppStream metadata and the icon in the hicolor theme.
include(GNUInstallDirs)

set(QUARVEL_APP_ID "example.drv.Quarvel")

install(TARGETS quarvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quarvel_cups LIBRARY DESTINATION ${QUARVEL_MODULE_DIR})
install(TARGETS quarvel_clipboard_keeper RUNTIME DESTINATION ${QUARVEL_LIBEXEC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/man/quarvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

file(GLOB QUARVEL_ROUTINE_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/samples/*.txt)
install(FILES ${QUARVEL_ROUTINE_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/quarvel/routines)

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
