tarnwell_add_bench(search_bench SOURCES search_bench.cpp LIBS tarnwell_ssf)
