# kovapply: the two commands that set everything up on a fresh Debian machine.
#   make run    builds and runs the program (a window where there is a display, else the terminal)
#   make test   builds the test build (AddressSanitizer + UBSan) and runs every test
#   make web    builds the page into build/web (Emscripten); make serve-web serves it on 127.0.0.1
# Also: make build, make bench, make soak, make page-soak, make fuzz-long, make clean;
#   make install [PREFIX=/usr/local] [DESTDIR=...], make uninstall, make deb;
#   make windows (the Windows programs' zip, cross-compiled), make windows-test (them under Wine);
#   make readme-pictures (packaging/screenshots/*.png from their key scripts).

JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/test
DEB_BUILD ?= build/deb
PREFIX ?= /usr/local
# How the release build and the test build are configured (make page reuses them for its tools).
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=OFF
TEST_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON
# The page: emcc's build tree and the page's files; the sources of AdPlug and libbinio it is
# built from, and the browser tests' npm packages, cached beside them.
WEB_BUILD ?= build/web-build
WEB ?= build/web
WEB_SOURCES = build/web-deps
NODE_MODULES = build/node
PORT ?= 8017
# Debian's emscripten runs its tools on the system's node, which finds their modules there.
EMSCRIPTEN_ENV = NODE_PATH=/usr/share/nodejs
# The Windows build's tree, and the libraries it links, built from their Debian sources.
WINDOWS_BUILD ?= build/windows
WINDOWS_DEPS = build/windows-deps
# The native build whose tools the Windows build runs, and whose programs make windows-test
# compares the Windows ones with (make test uses its own).
WINDOWS_TOOLS_BUILD ?= $(BUILD)
WINDOWS_TOOLS_FLAGS ?= $(RELEASE_FLAGS)
# The zip alone, or (make windows-test) what its tests run under Wine too.
WINDOWS_FLAGS ?= -DKOV_WINDOWS_TESTS=OFF
VERSION = $(shell grep -m1 -o 'kovapply VERSION [0-9.]*' CMakeLists.txt | cut -d' ' -f3)

.PHONY: run build test bench soak fuzz-long clean deps test-deps install uninstall deb
.PHONY: web serve-web web-deps page page-tools page-soak windows windows-deps readme-pictures
.PHONY: windows-test windows-test-deps reproducible-check

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

web-deps:
	@scripts/install-deps.sh --web

windows-deps:
	@scripts/install-deps.sh --windows

windows-test-deps:
	@scripts/install-deps.sh --windows-test

# The build tools of TOOLS_BUILD (a native build tree), which the page's and the Windows build run.
# The page from them: make page WEB_BUILD=... WEB=...
page-tools:
	@cmake -S . -B $(TOOLS_BUILD) -G Ninja $(TOOLS_FLAGS) >/dev/null
	@ninja -C $(TOOLS_BUILD) -j $(JOBS) crunch fontc hscc

page: page-tools
	@scripts/debian-sources.sh $(WEB_SOURCES) libadplug-dev libbinio-dev
	@$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DKOV_HOST_TOOLS=$(abspath $(TOOLS_BUILD))/tools -DKOV_WEB_SOURCES=$(abspath $(WEB_SOURCES)) \
	  -DKOV_WEB_OUT=$(abspath $(WEB)) >/dev/null
	@$(EMSCRIPTEN_ENV) ninja -C $(WEB_BUILD) -j $(JOBS)

web: web-deps
	@$(MAKE) --no-print-directory page TOOLS_BUILD=$(BUILD) \
	  TOOLS_FLAGS="$(RELEASE_FLAGS)"
	@echo "The page is in $(WEB)/ (make serve-web serves it)"

serve-web: web
	@python3 web/serve.py $(WEB) $(PORT)

# kovapply.exe and kovread.exe (MinGW-w64, cmake/mingw-w64-x86_64.cmake) with what they link,
# and the zip with them, the README and the licences.
windows: windows-deps
	@$(MAKE) --no-print-directory page-tools TOOLS_BUILD=$(WINDOWS_TOOLS_BUILD) TOOLS_FLAGS="$(WINDOWS_TOOLS_FLAGS)"
	@scripts/windows-deps.sh $(WINDOWS_DEPS) $(JOBS)
	@cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=OFF \
	  -DCMAKE_TOOLCHAIN_FILE=$(abspath cmake/mingw-w64-x86_64.cmake) \
	  -DKOV_WINDOWS_PREFIX=$(abspath $(WINDOWS_DEPS))/prefix -DKOV_WEB_SOURCES=$(abspath $(WINDOWS_DEPS)) \
	  -DKOV_HOST_TOOLS=$(abspath $(WINDOWS_TOOLS_BUILD))/tools $(WINDOWS_FLAGS) >/dev/null
	@ninja -C $(WINDOWS_BUILD) -j $(JOBS)
	@echo "The Windows zip: $(WINDOWS_BUILD)/kovapply-$(VERSION)-windows-x86_64.zip"

# The Windows programs under Wine against the native ones on the same scripts and files
# (tests/windows/run.sh), with the file service's tests and the helpers built for Windows.
windows-test: windows-test-deps
	@$(MAKE) --no-print-directory windows WINDOWS_FLAGS=-DKOV_WINDOWS_TESTS=ON
	@ninja -C $(WINDOWS_TOOLS_BUILD) -j $(JOBS) kovapply kovread
	@tests/windows/run.sh $(WINDOWS_TOOLS_BUILD) $(WINDOWS_BUILD) $(WINDOWS_BUILD)-test

build: deps
	@cmake -S . -B $(BUILD) -G Ninja $(RELEASE_FLAGS) >/dev/null
	@ninja -C $(BUILD) -j $(JOBS) kovapply kovread

# Everything the install puts in place (the programs, man pages, icons, ...), for PREFIX,
# under DESTDIR when it is given (a staging folder).
install: build
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@ninja -C $(BUILD) -j $(JOBS)
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# Removes what the last make install from $(BUILD) put in place (its install_manifest.txt),
# under the same DESTDIR.
uninstall:
	@DESTDIR="$(DESTDIR)" cmake -DMANIFEST=$(BUILD)/install_manifest.txt -P packaging/uninstall.cmake

# The Debian package, in $(DEB_BUILD): a release build of its own for /usr.
deb: deps
	@scripts/install-deps.sh --deb
	@packaging/build-deb.sh $(DEB_BUILD) $(JOBS)

# The README's pictures, made by the program from packaging/screenshots/*.keys (make test
# fails when the committed ones are not what the build makes).
readme-pictures: build
	@packaging/screenshots/make-pictures.sh $(BUILD)/host/kovapply packaging/screenshots

# Ctrl-Break (exit code 255) is the program's own way to end: no "Error 255" from make for
# it. The recipe's shell outlives a Ctrl-C (SIGINT reaches make and the program too), so
# make reports no "Interrupt" either; the program's other exit codes are make's.
run: build
	@trap : INT; $(BUILD)/host/kovapply $(ARGS); status=$$?; [ $$status -eq 255 ] || exit $$status

test: test-deps
	@$(MAKE) --no-print-directory page TOOLS_BUILD=$(TEST_BUILD) WEB_BUILD=$(TEST_BUILD)-web/build \
	  WEB=$(TEST_BUILD)-web/page TOOLS_FLAGS="$(TEST_FLAGS)"
	@scripts/node-modules.sh tests/web $(NODE_MODULES)
	@cmake -S . -B $(TEST_BUILD) -G Ninja $(TEST_FLAGS) \
	  -DKOV_WEB_PAGE=$(abspath $(TEST_BUILD))-web/page -DKOV_NODE_MODULES=$(abspath $(NODE_MODULES)) >/dev/null
	@ninja -C $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@$(MAKE) --no-print-directory windows-test WINDOWS_TOOLS_BUILD=$(TEST_BUILD) \
	  WINDOWS_TOOLS_FLAGS="$(TEST_FLAGS)" WINDOWS_BUILD=$(TEST_BUILD)-windows
	@JOBS=$(JOBS) scripts/fuzz.sh smoke

bench: test-deps web
	@cmake -S . -B build/bench -G Ninja $(RELEASE_FLAGS) -DKOV_BENCH=ON >/dev/null
	@ninja -C build/bench -j $(JOBS)
	@scripts/node-modules.sh tests/web $(NODE_MODULES)
	@$(EMSCRIPTEN_ENV) ninja -C $(WEB_BUILD) synthesis_minute
	@KOV_PAGE=$(abspath $(WEB)) KOV_NODE_MODULES=$(abspath $(NODE_MODULES)) \
	  KOV_WASM_SYNTHESIS=$(abspath $(WEB_BUILD))/bench/synthesis_minute.js bench/run.sh build/bench

page-soak: web test-deps
	@scripts/node-modules.sh tests/web $(NODE_MODULES)
	@node bench/page_bench.mjs $(WEB) $(BUILD)/host/kovapply $(NODE_MODULES) soak

soak: test-deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja $(TEST_FLAGS) >/dev/null
	@scripts/soak.sh $(SEED) $(FRAMES)

# Two copies of the sources in folders of different names build the same program, page and
# package (tests/packaging/reproducible_build.sh): four release builds, so not in make test.
reproducible-check: test-deps
	@scripts/debian-sources.sh $(WEB_SOURCES) libadplug-dev libbinio-dev
	@tests/packaging/reproducible_build.sh $(CURDIR) $(abspath $(WEB_SOURCES)) $(JOBS)

fuzz-long: test-deps
	@scripts/fuzz.sh long $(SECONDS)

clean:
	rm -rf build
