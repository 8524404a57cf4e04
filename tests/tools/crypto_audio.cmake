tarnwell_add_test(ssfgen_protection_test SOURCES ssfgen_protection_test.cpp
  LIBS tarnwell_ssfgen tarnwell_media)

tarnwell_add_test(audio_cli_test SOURCES audio_cli_test.cpp LIBS tarnwell_ssf tarnwell_media)
target_compile_definitions(audio_cli_test PRIVATE
  CLI_PATH="$<TARGET_FILE:tarnwell-cli>"
  SSFGEN_PATH="$<TARGET_FILE:ssfgen>")
add_dependencies(audio_cli_test tarnwell-cli ssfgen)
