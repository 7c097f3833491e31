# What the jobs of ./web share (sourced): the clone's set-up (scripts/setup.sh),
# where the browser build lives, and Debian's emcc able to run its tools.
source "$(dirname "${BASH_SOURCE[0]}")/../setup.sh"

web_root=$skeleton_root
web_out=$web_root/build-web
web_site=$web_out/site

# Debian's emcc runs its JavaScript tools with node, which looks in
# /usr/share/nodejs only when it is Debian's own node.
if command -v node >/dev/null 2>&1 && ! node -e 'require("acorn")' >/dev/null 2>&1; then
    export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
fi

# The browser tests' npm packages (puppeteer-core), installed again only when
# their lock file changed.
web_npm_packages() {
    local tests=$web_root/tests/tools/web
    if [ ! -f "$tests/node_modules/.package-lock.json" ] ||
        ! cmp -s "$tests/package-lock.json" "$tests/node_modules/.skeleton-lock"; then
        (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error) >&2
        cp "$tests/package-lock.json" "$tests/node_modules/.skeleton-lock"
    fi
}
