# Sourced by the scripts that configure a build folder. CMake ties a build folder to the source
# folder it was made for: in a checkout that was copied, the copy's build folder still builds
# the original's sources; in one that was moved, it builds nothing. Such a folder is made afresh.

# fresh_build_folder SCRIPT FOLDER SOURCE: removes FOLDER, saying so, when its CMake cache was
# made for another source folder than SOURCE; the configure step that follows makes it anew.
fresh_build_folder() {
    local script="$1" folder="$2" source="$3" made_for
    [ -f "$folder/CMakeCache.txt" ] || return 0
    made_for="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$folder/CMakeCache.txt")"
    # The same folder by any path (a symbolic link, a bind mount) is no other folder.
    if [ -n "$made_for" ] && [ "$made_for" -ef "$source" ]; then
        return 0
    fi
    echo "$script: $folder was made for the sources in ${made_for:-another folder}, so it is" \
        "made afresh for these" >&2
    rm -rf "$folder"
}
