# kovapply: the two commands that set everything up on a fresh Debian machine.
#   make run    builds and runs the program (a window where there is a display, else the terminal)
#   make test   builds the test build (AddressSanitizer + UBSan) and runs every test
# Also: make build, make bench, make soak, make fuzz-long, make clean;
#   make install [PREFIX=/usr/local] [DESTDIR=...], make uninstall, make deb.

JOBS ?= $(shell nproc)
BUILD ?= build/release
TEST_BUILD ?= build/test
DEB_BUILD ?= build/deb
PREFIX ?= /usr/local

.PHONY: run build test bench soak fuzz-long clean deps test-deps install uninstall deb

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

build: deps
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=OFF >/dev/null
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

run: build
	$(BUILD)/host/kovapply $(ARGS)

test: test-deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON >/dev/null
	@ninja -C $(TEST_BUILD) -j $(JOBS)
	@cd $(TEST_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	@JOBS=$(JOBS) scripts/fuzz.sh smoke

bench: deps
	@cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOV_TESTS=OFF -DKOV_BENCH=ON >/dev/null
	@ninja -C build/bench -j $(JOBS)
	@bench/run.sh build/bench

soak: test-deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOV_SANITIZE=ON >/dev/null
	@scripts/soak.sh $(SEED) $(FRAMES)

fuzz-long: test-deps
	@scripts/fuzz.sh long $(SECONDS)

clean:
	rm -rf build
