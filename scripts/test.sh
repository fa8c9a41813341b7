#!/usr/bin/env bash
# Installs what is missing, builds, checks formatting and runs every test twice: in a normal
# build (build/) and in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-sanitize/). The program alone, as scripts/run.sh builds it, lives in build-release/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
jobs="$(nproc)"
# Clang, with precompiled headers, builds the project in about half the time GCC takes.
compilers=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
# A folder configured before with another compiler starts afresh: told of the change, CMake would
# empty its cache and go on without the options given here (no sanitizers, warnings not errors).
bash scripts/forget-other-compiler.sh build clang++
bash scripts/forget-other-compiler.sh build-sanitize clang++
# Line tables only (-g1): builds stay quick on small machines and sanitizer reports still name lines.
# A warning fails these builds.
cmake -S . -B build -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTOVIK_WERROR=ON
cmake --build build -j "$jobs"
cmake -S . -B build-sanitize -G Ninja "${compilers[@]}" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTOVIK_SANITIZE=ON -DTOVIK_WERROR=ON
cmake --build build-sanitize -j "$jobs"
bash scripts/with-desktop.sh ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/with-desktop.sh ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
