# Debian packages of the programs, built by CPack from this build:
#   kelmar           the controller, varnok, kelmar-report, menu entries and icons, the
#                    autostart entry a site may switch on
#   kelmar-simplant  the simulated plant served over Modbus TCP (training PCs and tests)
#   kelmar-fleet     the company's dashboard server, a systemd service (when it is built)
# `cpack -G DEB` in the build folder writes them to packages/ (scripts/package.sh does it).
# The packages carry programs only: no maintainer scripts, nothing under a data folder, so
# installing, upgrading and removing never touch a plant's batches or settings.
include(GNUInstallDirs)
# Packaging installs what scripts/package.sh built, without building every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(KELMAR_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

foreach(program kelmar varnok kelmar-report)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT kelmar)
  endif()
endforeach()
if(TARGET kelmar-simplant)
  install(TARGETS kelmar-simplant RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT simplant)
endif()

install(FILES ${KELMAR_PACKAGING_DIR}/kelmar.desktop ${KELMAR_PACKAGING_DIR}/varnok.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT kelmar)
install(FILES ${KELMAR_PACKAGING_DIR}/icons/kelmar.svg ${KELMAR_PACKAGING_DIR}/icons/varnok.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT kelmar)
# Off until the site copies it into /etc/xdg/autostart (every operator) or
# ~/.config/autostart (one operator): see the README's install section.
install(FILES ${KELMAR_PACKAGING_DIR}/kelmar-autostart.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/kelmar RENAME kelmar.desktop COMPONENT kelmar)

set(KELMAR_PACKAGE_COMPONENTS kelmar simplant)
if(TARGET kelmar-fleet)
  list(APPEND KELMAR_PACKAGE_COMPONENTS fleet)
  install(TARGETS kelmar-fleet RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT fleet)
  # The service (not enabled by the package: the site writes its settings first) and its
  # settings file, a conffile: kept on upgrades, removed by purge.
  install(FILES ${KELMAR_PACKAGING_DIR}/fleet/kelmar-fleet.service DESTINATION /lib/systemd/system COMPONENT fleet)
  install(FILES ${KELMAR_PACKAGING_DIR}/fleet/kelmar-fleet.conf DESTINATION /etc/kelmar COMPONENT fleet)
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/fleet-control/conffiles "/etc/kelmar/kelmar-fleet.conf\n")
endif()

foreach(component ${KELMAR_PACKAGE_COMPONENTS})
  if(component STREQUAL "kelmar")
    set(package kelmar)
    set(pages kelmar.1 varnok.1 kelmar-report.1)
  elseif(component STREQUAL "simplant")
    set(package kelmar-simplant)
    set(pages kelmar-simplant.1)
  else()
    set(package kelmar-fleet)
    set(pages kelmar-fleet.1)
  endif()
  foreach(page ${pages})
    set(gz ${CMAKE_BINARY_DIR}/packaging/${page}.gz)
    add_custom_command(OUTPUT ${gz}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
      COMMAND gzip -9n -c ${KELMAR_PACKAGING_DIR}/man/${page} > ${gz}
      DEPENDS ${KELMAR_PACKAGING_DIR}/man/${page} VERBATIM)
    list(APPEND KELMAR_PACKAGE_PAGES ${gz})
    install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
  set(changelog ${CMAKE_BINARY_DIR}/packaging/${package}/changelog.gz)
  add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging/${package}
    COMMAND gzip -9n -c ${KELMAR_PACKAGING_DIR}/changelog > ${changelog}
    DEPENDS ${KELMAR_PACKAGING_DIR}/changelog VERBATIM)
  list(APPEND KELMAR_PACKAGE_PAGES ${changelog})
  install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  install(FILES ${KELMAR_PACKAGING_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
          COMPONENT ${component})
endforeach()
add_custom_target(kelmar_package_pages ALL DEPENDS ${KELMAR_PACKAGE_PAGES})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelmar)
set(CPACK_PACKAGE_VERSION ${KELMAR_VERSION})
set(CPACK_PACKAGE_VENDOR "kelmar")
set(CPACK_PACKAGE_CONTACT "kelmar maintainers <maintainers@kelmar.invalid>")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${KELMAR_PACKAGE_COMPONENTS})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kelmar.invalid/")
set(CPACK_DEBIAN_KELMAR_PACKAGE_NAME kelmar)
set(CPACK_DEBIAN_KELMAR_PACKAGE_DEPENDS "fonts-nanum")
set(CPACK_DEBIAN_KELMAR_PACKAGE_RECOMMENDS "sqlite3")
set(CPACK_COMPONENT_KELMAR_DESCRIPTION "ready-mixed concrete plant controller
kelmar is the operator-panel program of a ready-mixed concrete batching plant:
it takes truck orders from the shipping office over a serial line, plans and
weighs every batch, discharges and mixes it, loads the truck and stores, logs
and prints every batch. The package also holds varnok, the scale set-up
utility, and kelmar-report, the production reports from the command line.")
set(CPACK_DEBIAN_SIMPLANT_PACKAGE_NAME kelmar-simplant)
set(CPACK_COMPONENT_SIMPLANT_DESCRIPTION "simulated concrete plant for kelmar, over Modbus TCP
kelmar-simplant stands in for a batching plant's remote I/O: its load cells,
gates, belt, mixer, doors and truck answer the controller's outputs as the
plant would, on a real or faster clock, with faults to inject. For training
PCs and tests.")
set(CPACK_DEBIAN_FLEET_PACKAGE_NAME kelmar-fleet)
set(CPACK_DEBIAN_FLEET_PACKAGE_DEPENDS "fonts-nanum")
set(CPACK_DEBIAN_FLEET_PACKAGE_SUGGESTS "postgresql")
set(CPACK_DEBIAN_FLEET_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/packaging/fleet-control/conffiles)
set(CPACK_COMPONENT_FLEET_DESCRIPTION "company web dashboard of kelmar plants
kelmar-fleet serves a live web page of every plant that mirrors its
batches into the central PostgreSQL database: production, material use
and dosing accuracy, with reports to download, behind logins that keep
each plant manager to their own plant. It runs as a sandboxed systemd
service with its own user.")
include(CPack)
