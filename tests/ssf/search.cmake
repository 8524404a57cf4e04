tarnwell_add_test(search_test
  SOURCES
    file_time_range_test.cpp
    ssf_search_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
