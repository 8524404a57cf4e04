# Ciphers of enciphered backups and their stored passwords.
target_sources(tarnwell_ssf PRIVATE
  blowfish.cpp
  blowfish_tables.cpp
  light_cipher.cpp
  password_check.cpp
  record_decipher.cpp
  stored_password.cpp
)
