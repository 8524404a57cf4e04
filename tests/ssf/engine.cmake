tarnwell_add_test(ssf_engine_test
  SOURCES
    demux_test.cpp
    frame_index_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
