tarnwell_add_test(ssf_engine_test
  SOURCES
    demux_test.cpp
    frame_index_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)

tarnwell_add_test(file_source_test
  SOURCES
    ../platform/qt_test_main.cpp
    file_source_test.cpp
  LIBS tarnwell_ssf tarnwell_ssfgen)
