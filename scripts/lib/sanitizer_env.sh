# Sourced by the scripts that run sanitizer builds: leak suppressions for the system libraries, and a
# leak scan that does not guess the bounds of the GL driver's thread-local blocks (the test binaries
# carry the same options; tests/CMakeLists.txt says why).
sanitizer_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export LSAN_OPTIONS="suppressions=$sanitizer_root/tests/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="intercept_tls_get_addr=0"
