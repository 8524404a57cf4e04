tarnwell_add_test(search_test
  SOURCES
    ssf_search_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
