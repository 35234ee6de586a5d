# Installation layout and the Debian package (cpack -G DEB in the build
# directory, or scripts/build-deb.sh). The configuration the server writes,
# /etc/tovrik/TOVRIK.INI, is no conffile: postinst copies it from the
# example once, and the package never touches it again.
include(GNUInstallDirs)

install(TARGETS tovrik RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR})
set(tovrik_plugins refuse_hook rewrite_hook postpone_hook client_check_example client_check_watch
                   pg_accounts)
foreach(plugin ${tovrik_plugins})
  if(TARGET ${plugin})
    install(TARGETS ${plugin} LIBRARY DESTINATION lib/tovrik/plugins)
  endif()
endforeach()
install(DIRECTORY include/tovrik DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
if(TARGET pg_accounts)
  install(DIRECTORY plugins/pg_accounts/sql DESTINATION ${CMAKE_INSTALL_DATADIR}/tovrik/pg_accounts)
  install(PROGRAMS plugins/pg_accounts/apply-schema.sh
          DESTINATION ${CMAKE_INSTALL_DATADIR}/tovrik/pg_accounts)
endif()
install(FILES packaging/man/tovrik.8 DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
install(FILES packaging/man/tovrik.ini.5 DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES packaging/fail2ban/jail.d/tovrik.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/fail2ban
        RENAME jail-tovrik.conf)
install(FILES packaging/TOVRIK.INI.example DESTINATION /etc/tovrik)
install(FILES packaging/tovrik.logrotate DESTINATION /etc/logrotate.d RENAME tovrik)
install(FILES packaging/fail2ban/filter.d/tovrik.conf DESTINATION /etc/fail2ban/filter.d)
install(FILES packaging/tovrik.service DESTINATION lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tovrik)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tovrik developers <tovrik@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "FTP server with a web console")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "fail2ban, logrotate")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst ${CMAKE_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm ${CMAKE_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
