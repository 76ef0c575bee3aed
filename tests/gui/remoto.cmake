# The web remote over the real board: its HTTP API and WebSocket on the
# loopback, and the web board in a real browser (Chromium, headless, driven
# through WebDriver by a script the test starts), heard through the test
# sound server.
find_package(Qt6 REQUIRED COMPONENTS WebSockets)
sono_add_test(test_remote_api
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/remoto/tst_apiremoto.cpp ${CMAKE_CURRENT_LIST_DIR}/remoto/RemotoFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support Qt6::Network Qt6::WebSockets
  LABELS remote gui
  TIMEOUT 300)

sono_add_test(test_remote_browser
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/remoto/tst_navegador.cpp ${CMAKE_CURRENT_LIST_DIR}/remoto/RemotoFixture.h
          ${CMAKE_CURRENT_SOURCE_DIR}/support/audio/SanitizerDefaults.cpp
  LIBS sono_app sono_test_audio_support Qt6::Network
  LABELS remote gui
  ENV "SONO_NAVEGADOR=${CMAKE_CURRENT_LIST_DIR}/remoto/navegador.py"
  TIMEOUT 300)
