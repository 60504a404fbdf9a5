# Steps every package of the project shares, sourced by packaging/*-packages.sh:
# reading a build tree's package.env, the time every archive records, stripping a
# binary into the shipped file and its debug file, and archives whose bytes depend on
# their contents only (names in one order, one owner, one time, fixed permissions).

set -euo pipefail

packaging_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

die() {
  echo "$(basename "$0"): $*" >&2
  exit 1
}

# read_build_tree <tree> <platform>: the tree's package.env into this shell; refuses a
# tree of another platform, or a sanitized one (its modules need the sanitizer's runtime).
read_build_tree() {
  local tree=$1 platform=$2
  [[ -f "$tree/package.env" ]] || die "$tree is no configured build tree (no package.env)"
  # shellcheck source=/dev/null
  source "$tree/package.env"
  [[ "$CRANZEL_PACKAGE_PLATFORM" == "$platform" ]] ||
    die "$tree is a $CRANZEL_PACKAGE_PLATFORM build, not a $platform one"
  [[ -z "$CRANZEL_SANITIZE" ]] || die "$tree is built with sanitizers ($CRANZEL_SANITIZE); package a release tree"
}

# begin_packaging <platform> <build tree> <output folder> <name suffix> <built file>...
# The start every package script shares: the tree read (read_build_tree), each built
# file checked, SOURCE_DATE_EPOCH exported, and set for the script:
#   tree, out   both as absolute paths; out made, its debug/<name> emptied
#   version     the project's version
#   name        <product>-<version>-<name suffix>
#   stage       a scratch folder, removed when the script ends
begin_packaging() {
  local platform=$1 suffix=$4 built
  tree=$(realpath "$2")
  out=$(realpath -m "$3")
  read_build_tree "$tree" "$platform"
  for built in "${@:5}"; do
    [[ -e "$tree/$built" ]] || die "$tree/$built was not built"
  done
  export SOURCE_DATE_EPOCH
  SOURCE_DATE_EPOCH=$(source_date_epoch)
  version=$CRANZEL_VERSION
  name=$CRANZEL_PRODUCT_NAME-$version-$suffix
  stage=$(mktemp -d)
  trap 'rm -rf "$stage"' EXIT
  mkdir -p "$out"
  rm -rf "${out:?}/debug/$name"
}

# The time recorded in every archive: SOURCE_DATE_EPOCH when set, else the time of the
# source tree's last commit.
source_date_epoch() {
  if [[ -n "${SOURCE_DATE_EPOCH:-}" ]]; then
    echo "$SOURCE_DATE_EPOCH"
  elif git -C "$CRANZEL_SOURCE_DIR" rev-parse --git-dir >/dev/null 2>&1; then
    git -C "$CRANZEL_SOURCE_DIR" log -1 --format=%ct
  else
    die "set SOURCE_DATE_EPOCH: $CRANZEL_SOURCE_DIR is no git checkout"
  fi
}

# strip_binary <binary> <debug file>: moves the debug information of <binary> into
# <debug file> (folders made as needed) and leaves <binary> stripped, with a debug link
# naming the debug file, so that a debugger given both reads a crash report in full.
strip_binary() {
  local binary=$1 debug=$2
  mkdir -p "$(dirname "$debug")"
  "$CRANZEL_OBJCOPY" --only-keep-debug "$binary" "$debug"
  chmod 644 "$debug"
  "$CRANZEL_STRIP" --strip-unneeded --remove-section=.comment "$binary"
  # The link holds the debug file's name and checksum; objcopy finds it by its path.
  (cd "$(dirname "$debug")" && "$CRANZEL_OBJCOPY" --add-gnu-debuglink="$(basename "$debug")" "$binary")
}

# normalize_tree <folder> <epoch>: folders 755, files 755 when executable and 644
# otherwise, every entry dated <epoch>.
normalize_tree() {
  local folder=$1 epoch=$2
  find "$folder" -type d -exec chmod 755 {} +
  find "$folder" -type f -perm /111 -exec chmod 755 {} +
  find "$folder" -type f ! -perm /111 -exec chmod 644 {} +
  find "$folder" -exec touch -h -d "@$epoch" {} +
}

# tar_gz <folder> <name> <archive>: <folder>/<name> as a gzipped tar.
tar_gz() {
  local folder=$1 name=$2 archive=$3 epoch
  epoch=$(source_date_epoch)
  tar --sort=name --mtime="@$epoch" --owner=0 --group=0 --numeric-owner --format=gnu \
    -C "$folder" -cf - "$name" | gzip -9 -n >"$archive"
}

# zip_folder <folder> <archive>: everything in <folder>, names in byte order, no
# owners or extra times (the zip's own times are local ones: read in UTC).
zip_folder() {
  local folder=$1 archive
  archive=$(realpath -m "$2")
  rm -f "$archive"
  (cd "$folder" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | TZ=UTC zip -X -q -9 -@ "$archive")
}

# to_crlf <text file> <copy>: the copy with Windows line ends.
to_crlf() {
  sed 's/\r\{0,1\}$/\r/' "$1" >"$2"
}
