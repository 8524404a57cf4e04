tarnwell_add_test(search_cli_test SOURCES search_cli_test.cpp LIBS tarnwell_ssfgen)
target_compile_definitions(search_cli_test PRIVATE CLI_PATH="$<TARGET_FILE:tarnwell-cli>")
add_dependencies(search_cli_test tarnwell-cli)
