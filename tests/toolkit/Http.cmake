# The HTTP client, web addresses and SHA-256. The client's tests talk to
# scripted HTTP and HTTPS servers on loopback, which the Python wrapper starts
# before the program and stops when it ends.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_executable(toolkit_http_tests HttpClientTest.cpp Sha256Test.cpp UrlTest.cpp)
target_link_libraries(toolkit_http_tests PRIVATE vx_toolkit_core crypt32 ws2_32 GTest::gtest)
vantrelix_test_code(toolkit_http_tests)
add_test(NAME toolkit_http_tests
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/http_test_server.py ${CMAKE_CURRENT_BINARY_DIR}/http_certs
          ${CMAKE_SOURCE_DIR}/scripts/wine-run $<TARGET_FILE:toolkit_http_tests>)
# The test CA is added to and taken from the machine's roots by subject, so
# the programs that trust it take turns.
set_tests_properties(toolkit_http_tests PROPERTIES TIMEOUT 300 RESOURCE_LOCK vx_test_ca)
