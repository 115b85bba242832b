#!/usr/bin/env bash
# The installed tree as users and other projects meet it.
#   install_test.sh tree BUILD WORK LIBDIR VERSION
#       cmake --install BUILD into WORK/prefix, then checks what the prefix holds.
#   install_test.sh find-package WORK CXX [FLAGS]
#   install_test.sh pkg-config WORK CXX [FLAGS]
#       builds the consumer project against WORK/prefix and runs a listing on the sample host.
#   install_test.sh c-example WORK CC DOC [FLAGS]
#       builds the C example of DOC (docs/embedding.md) against WORK/prefix alone, shared and
#       static, through find_package and pkg-config, and runs each on the demo host.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
mode=$1
expected=$'DEMO/NAME\nDEMO/RANK\nDEMO/SERIALNUM'

fail() {
  echo "$mode: $*" >&2
  exit 1
}

run_listing() {
  local program=$1 output
  output=$("$program" DEMO/) || fail "$program exited with $?"
  [[ $output == "$expected" ]] || fail "$program listed: $output"
}

case $mode in
  tree)
    build=$2 work=$3 libdir=$4 version=$5
    prefix=$work/prefix
    rm -rf "$work"
    cmake --install "$build" --prefix "$prefix" >/dev/null
    for file in "$libdir/libvxfrpcs.so.$version" "$libdir/libvxfrpcs.a" \
                include/vxfrpcs/vxfrpcs.h include/vxfrpcs/host_services.h include/vxfrpcs/pcsupport.h \
                include/vxfrpcs/settings.h \
                "$libdir/cmake/vxfrpcs/vxfrpcsConfig.cmake" "$libdir/cmake/vxfrpcs/vxfrpcsConfigVersion.cmake" \
                "$libdir/pkgconfig/vxfrpcs.pc" bin/vxfr share/man/man1/vxfr.1 include/vxfrpcs/host_services_c.h \
                "$libdir/vxfrpcs/libvxfrpcs-pcsupport.so" "$libdir/vxfrpcs/ehnappc.so" "$libdir/vxfrpcs/ehntfw.so" \
                "$libdir/vxfrpcs/ehndtw.so" "$libdir/vxfrpcs/nsdtw.so"; do
      [[ -f $prefix/$file ]] || fail "missing $file"
    done
    [[ $(readlink "$prefix/$libdir/libvxfrpcs.so.0") == "libvxfrpcs.so.$version" ]] ||
      fail "libvxfrpcs.so.0 does not lead to libvxfrpcs.so.$version"
    [[ $(readlink "$prefix/$libdir/libvxfrpcs.so") == libvxfrpcs.so.0 ]] ||
      fail "libvxfrpcs.so does not lead to libvxfrpcs.so.0"
    readelf -d "$prefix/$libdir/libvxfrpcs.so.$version" | grep -q 'SONAME.*\[libvxfrpcs\.so\.0\]' ||
      fail "the shared library's soname is not libvxfrpcs.so.0"
    [[ $("$prefix/bin/vxfr" --version) == "vxfr $version" ]] || fail "vxfr --version is not $version"
    grep -q '^\.TH VXFR "1"' "$prefix/share/man/man1/vxfr.1" || fail "the man page has no title"
    grep -q 'vxfr receive' "$prefix/share/man/man1/vxfr.1" || fail "the man page lacks the commands"
    [[ $(PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig pkg-config --modversion vxfrpcs) == "$version" ]] ||
      fail "pkg-config does not give version $version"
    ;;
  find-package)
    work=$2 cxx=$3 flags=${4:-}
    for library in vxfrpcs vxfrpcs_static; do
      cmake -S "$here/consumer" -B "$work/consumer-$library" -DCMAKE_PREFIX_PATH="$work/prefix" \
            -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$flags" -DVXFRPCS_LIBRARY="vxfrpcs::$library" \
            >"$work/consumer-$library.log" 2>&1 || { cat "$work/consumer-$library.log" >&2; fail "configure"; }
      cmake --build "$work/consumer-$library" >>"$work/consumer-$library.log" 2>&1 ||
        { cat "$work/consumer-$library.log" >&2; fail "build"; }
      run_listing "$work/consumer-$library/list_sample_host"
    done
    ;;
  pkg-config)
    work=$2 cxx=$3 flags=${4:-}
    pc_dir=$(dirname "$(find "$work/prefix" -name vxfrpcs.pc)")
    export PKG_CONFIG_PATH=$pc_dir
    mkdir -p "$work/consumer-pkg-config"
    # shellcheck disable=SC2046,SC2086
    "$cxx" -std=c++20 $flags "$here/consumer/list_sample_host.cpp" -o "$work/consumer-pkg-config/list_sample_host" \
           $(pkg-config --cflags --libs vxfrpcs) -Wl,-rpath,"$(pkg-config --variable=libdir vxfrpcs)"
    run_listing "$work/consumer-pkg-config/list_sample_host"
    ;;
  c-example)
    work=$2 cc=$3 doc=$4 flags=${5:-}
    prefix=$work/prefix
    out=$work/c-example
    rm -rf "$out"
    mkdir -p "$out"
    awk '/^```c$/ {inside = 1; next} /^```$/ && inside {exit} inside' "$doc" >"$out/example.c"
    [[ -s $out/example.c ]] || fail "no C example in $doc"
    libdir=$(dirname "$(find "$prefix" -name libvxfrpcs.a)")
    export PKG_CONFIG_PATH=$libdir/pkgconfig
    # shellcheck disable=SC2046,SC2086
    "$cc" $flags "$out/example.c" -o "$out/pkg-config-shared" $(pkg-config --cflags --libs vxfrpcs) \
          -Wl,-rpath,"$libdir" || fail "pkg-config shared build"
    # shellcheck disable=SC2046,SC2086
    "$cc" $flags "$out/example.c" -o "$out/pkg-config-static" $(pkg-config --cflags vxfrpcs) \
          -Wl,-Bstatic $(pkg-config --static --libs vxfrpcs) -Wl,-Bdynamic || fail "pkg-config static build"
    for library in vxfrpcs vxfrpcs_static; do
      cmake -S "$here/c_consumer" -B "$out/build-$library" -DCMAKE_PREFIX_PATH="$prefix" \
            -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$flags" -DEXAMPLE_SOURCE="$out/example.c" \
            -DVXFRPCS_LIBRARY="vxfrpcs::$library" >"$out/$library.log" 2>&1 &&
        cmake --build "$out/build-$library" >>"$out/$library.log" 2>&1 ||
        { cat "$out/$library.log" >&2; fail "find_package $library build"; }
      cp "$out/build-$library/example" "$out/find-package-$library"
    done
    for program in pkg-config-shared pkg-config-static find-package-vxfrpcs find-package-vxfrpcs_static; do
      run=$out/run-$program
      mkdir -p "$run"
      "$prefix/bin/vxfr" --host-db "$run/host.db" host demo >/dev/null || fail "vxfr host demo"
      printf 'host-db = "host.db"\n' >"$run/profile.toml"
      modules=
      [[ $program == *static ]] && modules=$libdir/vxfrpcs
      (cd "$run" && VXFR_PROFILE=$run/profile.toml VXFRPCS_MODULE_PATH=$modules "$out/$program" \
                    >"$run/output" 2>"$run/messages") || { cat "$run/output" "$run/messages" >&2; fail "$program exited with $?"; }
      grep -qx 'receive: 1, [1-9][0-9]* records' "$run/output" || fail "$program: $(cat "$run/output")"
      grep -qx 'send: 1, [1-9][0-9]* records' "$run/output" || fail "$program: $(cat "$run/output")"
      grep -qx 'unknown file: 2, message 4408' "$run/output" || fail "$program: $(cat "$run/output")"
      [[ $(sed -n 's/^receive: 1, \(.*\) records$/\1/p' "$run/output") == $(sed -n 's/^send: 1, \(.*\) records$/\1/p' "$run/output") ]] ||
        fail "$program: the send took other records than the receive gave"
      [[ $("$prefix/bin/vxfr" --host-db "$run/host.db" receive DEMO/CUSTCOPY - 2>&1) == $("$prefix/bin/vxfr" --host-db "$run/host.db" receive DEMO/CUSTOMERS - 2>&1) ]] ||
        fail "$program: DEMO/CUSTCOPY differs from DEMO/CUSTOMERS"
    done
    ;;
  *)
    fail "unknown mode"
    ;;
esac
