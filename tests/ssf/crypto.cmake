tarnwell_add_test(crypto_test
  SOURCES
    blowfish_test.cpp
    light_cipher_test.cpp
    password_check_test.cpp
    record_decipher_test.cpp
    stored_password_test.cpp
  LIBS tarnwell_ssf)
