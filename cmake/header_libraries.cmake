# Debian's header-only CLI11 and nlohmann-json, as the targets tickwell_cli11 and tickwell_json.
# The cross build reads them through a folder of links of its own: the cross compiler must not
# meet the host's other headers in /usr/include.
add_library(tickwell_cli11 INTERFACE)
add_library(tickwell_json INTERFACE)
if(CMAKE_CROSSCOMPILING)
  set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
  file(MAKE_DIRECTORY ${host_headers})
  file(CREATE_LINK /usr/include/CLI ${host_headers}/CLI SYMBOLIC)
  file(CREATE_LINK /usr/include/nlohmann ${host_headers}/nlohmann SYMBOLIC)
  target_include_directories(tickwell_cli11 SYSTEM INTERFACE ${host_headers})
  target_include_directories(tickwell_json SYSTEM INTERFACE ${host_headers})
else()
  find_package(CLI11 REQUIRED)
  find_package(nlohmann_json REQUIRED)
  target_link_libraries(tickwell_cli11 INTERFACE CLI11::CLI11)
  target_link_libraries(tickwell_json INTERFACE nlohmann_json::nlohmann_json)
endif()
