tarnwell_add_bench(export_bench SOURCES export_bench.cpp LIBS tarnwell_ssf tarnwell_ssfgen)
target_compile_definitions(export_bench PRIVATE TARNWELL_CLI="$<TARGET_FILE:tarnwell-cli>")
add_dependencies(export_bench tarnwell-cli)
