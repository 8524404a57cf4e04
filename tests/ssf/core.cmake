tarnwell_add_test(ssf_test
  SOURCES
    container_test.cpp
    guid_test.cpp
    stream_data_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
