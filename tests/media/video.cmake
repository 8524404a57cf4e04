# Video decoding, colour conversion, bitmap pictures and the export contexts.

tarnwell_add_test(colour_convert_test
  SOURCES colour_convert_test.cpp picture_ops_test.cpp
  LIBS tarnwell_media)
