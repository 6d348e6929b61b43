#!/usr/bin/env bash
# Cross-builds the third-party libraries as static i686-w64-mingw32 libraries from
# Debian's own source packages, into a cache prefix outside the checkout.
#
# The prefix is keyed by a hash of this recipe and the toolchain file, so a change
# to either builds a fresh prefix and an unchanged recipe reuses the cached one.
# Prints the prefix path as its last line of standard output.
#
# The build is reproducible where it counts: what reaches the deliverables is
# the same from any cache folder at any time (deterministic archives, source
# paths mapped, a fixed seed for the link-time data, OpenSSL's build date from
# its Debian changelog). The C libraries' link-time data themselves still
# differ by cache folder, since this compiler writes source paths into them
# unmapped; the deliverables' code carries none of that. The prefix also records what went in, for the bill of materials: each
# source package's .dsc and debian/copyright, and which library came from which
# (share/pomerix-deps/).
set -euo pipefail
# File lists, archive member order and dates the same on any machine.
export LC_ALL=C TZ=UTC
umask 022

HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
ROOT="$(cd "$HERE/.." && pwd)"
HASH="$(cat "$HERE/build.sh" "$HERE/cryptopp/instances.cpp" "$HERE/cryptopp/integer_instances.cpp" \
  "$HERE/cryptopp/int_to_string.cpp" "$ROOT/cmake/mingw-i686.cmake" | sha256sum | cut -c1-16)"
CACHE_ROOT="${POMERIX_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/pomerix-deps}"
PREFIX="$CACHE_ROOT/$HASH"
JOBS="$(nproc)"
HOST=i686-w64-mingw32
TOOLCHAIN="$ROOT/cmake/mingw-i686.cmake"

mkdir -p "$CACHE_ROOT"
# One build at a time: a second caller waits for the first and then reuses it.
exec 9>"$CACHE_ROOT/.lock-$HASH"
if ! flock -n 9; then
  echo "deps: another build of $HASH is running; waiting for it" >&2
  flock 9
fi
if [ -f "$PREFIX/.complete" ]; then
  echo "deps: cached in $PREFIX" >&2
  echo "$PREFIX"
  exit 0
fi

WORK="$CACHE_ROOT/work-$HASH"
LOGS="$WORK/logs"
rm -rf "$WORK" "$PREFIX"
mkdir -p "$WORK/src" "$LOGS" "$PREFIX"
START=$SECONDS

META="$PREFIX/share/pomerix-deps"
mkdir -p "$META/sources"

step() { printf 'deps: [%3ds] %s\n' "$((SECONDS - START))" "$*" >&2; }
# Runs a build command with its output in a log; on failure shows the log's tail.
run() {
  local name=$1; shift
  if ! "$@" >>"$LOGS/$name.log" 2>&1; then
    echo "deps: $name failed; last lines of $LOGS/$name.log:" >&2
    tail -n 15 "$LOGS/$name.log" >&2
    exit 1
  fi
}

fetch() {  # fetch SOURCE_PACKAGE -> prints the unpacked source folder
  local pkg=$1 dest="$WORK/src/$1"
  mkdir -p "$dest"
  (cd "$dest" && apt-get source -q "$pkg" >"$LOGS/fetch-$pkg.log" 2>&1) || {
    echo "deps: apt-get source $pkg failed (is there a deb-src entry? run scripts/setup.sh)" >&2
    tail -n 20 "$LOGS/fetch-$pkg.log" >&2; exit 1; }
  find "$dest" -mindepth 1 -maxdepth 1 -type d | head -n1
}

# record_source SOURCE_PACKAGE SOURCE_DIR: keeps the package's .dsc (its exact
# Debian version and the checksums of what was unpacked) and its
# debian/copyright in the prefix, for the bill of materials.
record_source() {
  local pkg=$1 src=$2
  cp "$WORK/src/$pkg"/*.dsc "$META/sources/$pkg.dsc"
  cp "$src/debian/copyright" "$META/sources/$pkg.copyright"
}

# record_library FILE COMPONENT SOURCE_PACKAGE: FILE in lib/ holds COMPONENT,
# built from SOURCE_PACKAGE.
record_library() {
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$META/libraries.tsv"
}

# The build date a package's own build would carry: its last changelog entry
# (Debian's convention for SOURCE_DATE_EPOCH), never the time of this build.
source_date() {
  dpkg-parsechangelog -l "$1/debian/changelog" -STimestamp
}

cmake_build() {  # cmake_build NAME SRC_DIR [cmake args...]
  local name=$1 src=$2; shift 2
  run "$name" cmake -S "$src" -B "$WORK/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DBUILD_SHARED_LIBS=OFF "$@"
  run "$name" cmake --build "$WORK/build-$name" -j "$JOBS"
  run "$name" cmake --install "$WORK/build-$name"
}

# Sized for the deliverables: -Os and a section per function, so that the linker
# drops what they do not reach. C code is built without unwind tables: for PE
# targets the linker keeps every .eh_frame, and an object's one .eh_frame refers to
# all of its functions, which would keep them all alive. C objects also carry
# link-time optimisation data besides their ordinary code: the deliverables link
# with -flto and keep only what they reach, every other program links with
# -fno-lto and takes the ordinary code (cmake/mingw-i686.cmake, cmake/pomerix.cmake).
# C++ stays without it: this compiler's link-time optimiser fails on these
# libraries.
# The link-time data's section names carry a random number unless a seed is
# given; a fixed one keeps the objects the same from build to build (nothing
# here links objects together partially, where the names would have to differ).
CXXFLAGS_COMMON="-Os -ffunction-sections -fdata-sections"
CFLAGS_SIZE="$CXXFLAGS_COMMON -fno-asynchronous-unwind-tables -fno-unwind-tables -flto -ffat-lto-objects -frandom-seed=pomerix-deps"
# Source paths in __FILE__ and debug data relative to the cache, so that what
# the deliverables take from a library does not name the folder it was built
# in. Not for OpenSSL: it builds with relative paths anyway, and keeps its
# flags as a string in the library.
PREFIX_MAPS="-ffile-prefix-map=$WORK/=pomerix-deps/ -ffile-prefix-map=$PREFIX/=pomerix-deps/"
CFLAGS_COMMON="$CFLAGS_SIZE $PREFIX_MAPS"
CXXFLAGS_COMMON="$CXXFLAGS_COMMON $PREFIX_MAPS"

# --- zlib and its contrib minizip (unzip reader; zip writer for tools) ---
step "zlib 1.2.13 + minizip"
ZSRC=$(fetch zlib)
record_source zlib "$ZSRC"
record_library libz.a zlib zlib
record_library libminizip.a minizip zlib
# The Debian source has no win32 makefile: compile the library's files directly.
mkdir -p "$WORK/zlib"
for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
         inflate inftrees trees uncompr zutil; do
  run zlib $HOST-gcc-posix $CFLAGS_COMMON -c "$ZSRC/$f.c" -o "$WORK/zlib/$f.o"
done
mkdir -p "$PREFIX/lib"
run zlib $HOST-ar rcsD "$PREFIX/lib/libz.a" "$WORK/zlib"/*.o
install -D -m644 "$ZSRC/zlib.h" "$PREFIX/include/zlib.h"
install -D -m644 "$ZSRC/zconf.h" "$PREFIX/include/zconf.h"
mkdir -p "$WORK/minizip" "$PREFIX/include/minizip"
for f in ioapi unzip zip; do
  run minizip $HOST-gcc-posix $CFLAGS_COMMON -I"$ZSRC" -c "$ZSRC/contrib/minizip/$f.c" -o "$WORK/minizip/$f.o"
  install -m644 "$ZSRC/contrib/minizip/$f.h" "$PREFIX/include/minizip/$f.h"
done
install -m644 "$ZSRC/contrib/minizip/crypt.h" "$PREFIX/include/minizip/crypt.h"
run minizip $HOST-ar rcsD "$PREFIX/lib/libminizip.a" "$WORK/minizip"/*.o

# --- OpenSSL 3.0: libraries only, without what the system never touches ---
# OPENSSL_SMALL_FOOTPRINT: the digests, the block-cipher modes and the bignum
# primitives in their compact forms (loops rather than unrolled rounds, no
# large GCM tables); a report's handshake and payload need no more speed, and
# the uninstaller is within its size budget only so. No secure heap either:
# nothing here asks for one.
step "OpenSSL 3.0 (the longest step)"
OSRC=$(fetch openssl)
record_source openssl "$OSRC"
record_library libcrypto.a OpenSSL openssl
record_library libssl.a OpenSSL openssl
export SOURCE_DATE_EPOCH; SOURCE_DATE_EPOCH=$(source_date "$OSRC")
# The default provider's algorithm tables refer to every implementation it
# offers, so each is linked although nothing here asks for it. Taken out of
# the tables: what neither the TLS 1.2/1.3 client, the certificate checks nor
# the report's payload (AES-CBC, MD5, HMAC-SHA256, Base64) use: SHA-3, SHAKE
# and KMAC, AES in CTS, XTS and key-wrap modes, GMAC, the KDFs other than
# HKDF, the TLS 1.3 KDF and the TLS PRF, the hash and HMAC DRBGs (the random
# generator is the CTR DRBG), the test generator, the key encoders (a client
# writes no key out) and the file store loader (certificates are read as PEM
# and DER directly). The HMAC key type and signature stay: the TLS 1.2 CBC
# suites compute their MAC through them.
unused_algorithms='sha3_(?:224|256|384|512)|keccak_kmac_(?:128|256)|shake_(?:128|256)'
unused_algorithms+='|aes(?:128|192|256)(?:cbc_cts|xts|wrap|wrappad|wrapinv|wrappadinv)|gmac|kmac(?:128|256)'
unused_algorithms+='|kdf_(?:sskdf|pbkdf2|pkcs12|sshkdf|x963_kdf|kbkdf|x942_kdf|krb5kdf)'
unused_algorithms+='|drbg_hash|drbg_ossl_hmac|test_rng'
UNUSED="$unused_algorithms" perl -0pi -e '
  my $u = $ENV{UNUSED};
  s/^[ \t]*\{[^{}]*?\bossl_(?:$u)_functions\b[^{}]*?\},[ \t]*\n//mg;
  s/^[ \t]*ALG\([^()]*?\bossl_(?:$u)_functions\),[ \t]*\n//mg;
  s/^#include "(?:encoders|stores)\.inc"\n//mg' "$OSRC/providers/defltprov.c"
if UNUSED="$unused_algorithms" perl -ne 'exit 1 if /\bossl_(?:$ENV{UNUSED})_functions\b|"(?:encoders|stores)\.inc"/' \
     "$OSRC/providers/defltprov.c"; then :; else
  echo "deps: could not take the unused algorithms out of OpenSSL's default provider" >&2; exit 1
fi
(cd "$OSRC" && run openssl ./Configure mingw --cross-compile-prefix=$HOST- \
  --prefix="$PREFIX" --libdir=lib --openssldir="C:/ProgramData/Pomerix/ssl" \
  no-asm no-shared no-tests no-dso no-engine no-legacy no-comp no-async \
  no-ui-console no-ssl3 no-dtls no-srp no-psk no-cms no-ts no-ct no-ocsp \
  no-idea no-mdc2 no-rc2 no-rc4 no-rc5 no-bf no-cast no-camellia no-seed no-aria \
  no-sm2 no-sm3 no-sm4 no-whirlpool no-md4 no-rmd160 no-siphash no-scrypt \
  no-des no-dsa no-gost no-cmac no-sctp no-srtp no-nextprotoneg no-deprecated \
  no-dh no-ec2m no-tls1 no-tls1_1 no-siv no-ocb no-blake2 no-cmp no-rfc3779 \
  no-filenames no-autoload-config no-multiblock no-err no-chacha no-poly1305 no-dgram \
  no-ssl-trace no-secure-memory \
  $CFLAGS_SIZE -DOPENSSL_SMALL_FOOTPRINT)
# OpenSSL's built-in folders (configuration file, default certificates, engines,
# loadable modules). Configure takes a Windows path for a relative one and puts
# the cache prefix before it, so they are set here, where the library is
# compiled: in a folder under the Windows folder, which only administrators can
# create. The uninstaller reads nothing from them (no configuration is loaded
# automatically, there are no engines or loadable modules, and certificates come
# from the Windows store), but a path that any user may create has no place in
# an elevated program even so.
OPENSSL_FOLDERS=(OPENSSLDIR=C:/Windows/Pomerix/ssl ENGINESDIR=C:/Windows/Pomerix/ssl/engines-3
                 MODULESDIR=C:/Windows/Pomerix/ssl/ossl-modules)
run openssl make -C "$OSRC" -j "$JOBS" "${OPENSSL_FOLDERS[@]}" build_libs
run openssl make -C "$OSRC" "${OPENSSL_FOLDERS[@]}" install_dev

# --- libcurl: HTTP and HTTPS over OpenSSL, nothing else ---
step "curl 7.88.1 (libcurl only)"
CSRC=$(fetch curl)
record_source curl "$CSRC"
record_library libcurl.a libcurl curl
# libcurl asks OpenSSL for no configuration file: the uninstaller runs elevated,
# and a file named by OPENSSL_CONF or under the built-in folder could load code.
(cd "$CSRC" && run curl ./configure --host=$HOST --prefix="$PREFIX" \
  --disable-shared --enable-static --with-openssl="$PREFIX" --without-zlib \
  --disable-ftp --disable-file --disable-ldap --disable-ldaps --disable-rtsp \
  --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap \
  --disable-smb --disable-smtp --disable-gopher --disable-mqtt --disable-manual \
  --disable-ntlm --disable-ntlm-wb --disable-kerberos-auth --disable-negotiate-auth \
  --disable-alt-svc --disable-unix-sockets --disable-netrc --disable-dateparse \
  --disable-progress-meter --disable-aws --disable-doh --disable-mime --disable-bindlocal \
  --disable-cookies --disable-http-auth --disable-crypto-auth --disable-hsts \
  --disable-headers-api --disable-get-easy-options --disable-libcurl-option \
  --disable-shuffle-dns --disable-socketpair --disable-openssl-auto-load-config \
  --without-libidn2 --without-libpsl --without-brotli --without-zstd \
  --without-nghttp2 --without-ngtcp2 --without-nghttp3 --without-librtmp \
  --without-libssh2 --without-libgsasl --without-ca-bundle --without-ca-path \
  --without-ca-fallback \
  CFLAGS="$CFLAGS_COMMON" CPPFLAGS="-I$PREFIX/include" LDFLAGS="-L$PREFIX/lib" \
  LIBS="-lcrypt32 -lws2_32 -lbcrypt")
run curl make -C "$CSRC/lib" -j "$JOBS"
run curl make -C "$CSRC/lib" install
run curl make -C "$CSRC/include" install

# --- Crypto++ 8.7.0 (the skin cipher) ---
step "Crypto++ 8.7.0"
PSRC=$(fetch libcrypto++)
record_source libcrypto++ "$PSRC"
record_library libcryptopp.a Crypto++ libcrypto++
# Lets the linker leave out Integer unless a program uses it: without this, every
# use of algorithm parameters links the int-to-Integer conversion.
sed -i 's|^// *#define CRYPTOPP_NO_ASSIGN_TO_INTEGER\(\r\?\)$|#define CRYPTOPP_NO_ASSIGN_TO_INTEGER\1|' "$PSRC/config_misc.h"
grep -q '^#define CRYPTOPP_NO_ASSIGN_TO_INTEGER' "$PSRC/config_misc.h" || {
  echo "deps: could not set CRYPTOPP_NO_ASSIGN_TO_INTEGER in config_misc.h" >&2; exit 1; }
run cryptopp make -C "$PSRC" -f GNUmakefile-cross -j "$JOBS" static \
  CXX=$HOST-g++-posix AR=$HOST-ar RANLIB=$HOST-ranlib \
  CXXFLAGS="-DNDEBUG $CXXFLAGS_COMMON"
# The library keeps the explicit template instantiations of every algorithm in one
# object (dll.o), so whatever needs one of them links elliptic curves, DSA and more;
# and its core's one use of IntToString<word64> links all of Integer. Replace dll.o
# with objects that instantiate only what the modes, filters and Integer need, and
# take IntToString<word64> out of integer.o (renamed there, Integer keeps using its
# copy) into an object of its own; see deps/cryptopp/.
for f in instances integer_instances int_to_string; do
  run cryptopp $HOST-g++-posix -DNDEBUG $CXXFLAGS_COMMON -I"$PSRC" \
    -c "$HERE/cryptopp/$f.cpp" -o "$PSRC/pomerix_$f.o"
done
INT_TO_STRING=__ZN8CryptoPP11IntToStringIyEENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEET_j
run cryptopp $HOST-objcopy --redefine-sym "$INT_TO_STRING=${INT_TO_STRING}_integer" "$PSRC/integer.o"
integer_symbols="$($HOST-nm "$PSRC/integer.o")"
if ! grep -q " T ${INT_TO_STRING}_integer\$" <<<"$integer_symbols"; then
  echo "deps: IntToString<word64> not found in Crypto++'s integer.o" >&2; exit 1
fi
run cryptopp $HOST-ar dD "$PSRC/libcryptopp.a" dll.o integer.o
run cryptopp $HOST-ar rsD "$PSRC/libcryptopp.a" "$PSRC/integer.o" "$PSRC"/pomerix_*.o
install -D -m644 "$PSRC/libcryptopp.a" "$PREFIX/lib/libcryptopp.a"
mkdir -p "$PREFIX/include/cryptopp"
cp "$PSRC"/*.h "$PREFIX/include/cryptopp/"

# --- jsoncpp 1.9.5 and pugixml 1.13 ---
step "jsoncpp 1.9.5"
JSRC=$(fetch libjsoncpp)
record_source libjsoncpp "$JSRC"
record_library libjsoncpp.a jsoncpp libjsoncpp
# json_value.cpp includes <iostream> for error output that only the build without
# exceptions uses; the include alone links the standard streams' set-up (cin, cout
# and their file buffers) into every program. Dropped; that build is not used.
sed -i '/^#include <iostream>$/d' "$JSRC/src/lib_json/json_value.cpp"
! grep -q '<iostream>' "$JSRC/src/lib_json/json_value.cpp" || {
  echo "deps: could not drop <iostream> from jsoncpp's json_value.cpp" >&2; exit 1; }
# Its failed-assertion macro builds each message in a string stream of its own,
# some 40 streams inlined into json_value.cpp, although every message is a
# string literal: the message goes to the exception as it is.
sed -i '/^#if JSON_USE_EXCEPTION$/,/^#else/ {
  /^    OStringStream oss; *\\$/d
  /^    Json::throwLogicError(oss.str()); *\\$/d
  s|^    oss << message; *\\$|    Json::throwLogicError(message); \\|
}' "$JSRC/include/json/assertions.h"
! sed -n '/^#if JSON_USE_EXCEPTION$/,/^#else/p' "$JSRC/include/json/assertions.h" | grep -q 'oss' || {
  echo "deps: could not take the string streams out of jsoncpp's assertions.h" >&2; exit 1; }
cmake_build jsoncpp "$JSRC" -DJSONCPP_WITH_TESTS=OFF -DJSONCPP_WITH_POST_BUILD_UNITTEST=OFF \
  -DJSONCPP_WITH_PKGCONFIG_SUPPORT=OFF -DJSONCPP_WITH_CMAKE_PACKAGE=ON \
  -DBUILD_STATIC_LIBS=ON -DBUILD_OBJECT_LIBS=OFF -DCMAKE_CXX_FLAGS="$CXXFLAGS_COMMON" \
  -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG
step "pugixml 1.13"
XSRC=$(fetch pugixml)
record_source pugixml "$XSRC"
record_library libpugixml.a pugixml pugixml
# The skin's layouts need neither XPath nor the std::string and stream interfaces;
# without them the library throws nothing and is built like C code (no unwind
# tables, so the linker keeps only what is used). Set in pugiconfig.hpp, so the
# library and its users see the same settings.
for option in PUGIXML_NO_XPATH PUGIXML_NO_STL PUGIXML_NO_EXCEPTIONS; do
  sed -i "s|^// *#define $option\$|#define $option|" "$XSRC/src/pugiconfig.hpp"
  grep -q "^#define $option\$" "$XSRC/src/pugiconfig.hpp" || {
    echo "deps: could not set $option in pugiconfig.hpp" >&2; exit 1; }
done
cmake_build pugixml "$XSRC" -DPUGIXML_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS_COMMON -fno-exceptions -fno-asynchronous-unwind-tables -fno-unwind-tables"

# --- GoogleTest from the machine's own sources ---
step "GoogleTest"
cmake_build gtest /usr/src/googletest -DCMAKE_CXX_FLAGS="-O1"

# Every archive deterministic: members without dates, owners or modes of this
# machine (the toolchain's archiver defaults to that; a build step that asked
# otherwise would show here).
for archive in "$PREFIX"/lib/*.a; do
  if $HOST-ar tv "$archive" | grep -qv '^rw-r--r-- 0/0 .* Jan  1 00:00 1970 '; then
    echo "deps: $archive has members with dates or owners of this build" >&2; exit 1
  fi
done
touch "$PREFIX/.complete"
rm -rf "$WORK"
step "done: $PREFIX"
echo "$PREFIX"
