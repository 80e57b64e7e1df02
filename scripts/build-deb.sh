#!/usr/bin/env bash
# Builds the Debian package in build-deb/ (a Release tree, with Debian's
# hardening flags) and checks it with lintian, failing on any error.
# The package lands in build-deb/kestra_VERSION_ARCH.deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Debian's compiler and linker flags, with every hardening feature; the
# shared system libraries, not their static archives.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
cmake -S . -B build-deb -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKESTRA_BENCH=OFF -DKESTRA_FUZZ=OFF -DKESTRA_STATIC_LIBRARIES=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$CXXFLAGS $CPPFLAGS" -DCMAKE_EXE_LINKER_FLAGS="$LDFLAGS" \
  > /dev/null
# Only what the package holds; the tests are built and run elsewhere.
ninja -C build-deb quillet trakka kestra_docs
rm -f build-deb/kestra_*.deb
(cd build-deb && cpack -G DEB)
deb=$(ls build-deb/kestra_*.deb)
echo "$deb"
dpkg-deb --field "$deb" Package Version Section Maintainer Depends
lintian --fail-on error --tag-display-limit 0 "$deb"
