# GPS Kelvane: the two commands of a newcomer.
#   make run   install what is missing, build, prepare build/program and start the program
#   make test  install what is missing, build, run every test (no display needed)
#   make bench build and run the benchmarks
#   make package build the Debian package ($(BUILD)/gps-kelvane_<version>_<arch>.deb) in
#              $(BUILD)/package, with Debian's hardening flags and without the tests
#   make fuzz  build the libFuzzer harnesses with clang (build-fuzz) and run each
#              for FUZZ_SECONDS seconds on its seed corpus in fuzz/corpus

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make qt6-base-dev qt6-base-dev-tools libgl-dev fonts-liberation xvfb xauth xdotool dbus at-spi2-core python3-pyatspi libxcb-damage0-dev \
            libgeographiclib-dev geographiclib-tools libgps-dev gpsd gpsd-clients qt6-positioning-dev qt6-serialport-dev qt6-websockets-dev \
            gpsbabel poppler-utils desktop-file-utils appstream lintian locales dpkg-dev file libqt6sql6-sqlite clang-format-14 \
            qt6-httpserver-dev libqrencode-dev libssl-dev chromium chromium-driver python3-selenium

SIGNALK_SERVER  := signalk-server@2.23.0
COMMA_LOCALE    := de_DE.UTF-8
COMMA_LOCALE_RE := de_DE\.utf-\?8

.PHONY: run test bench build deps clean fuzz package

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing: $$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing >/dev/null || exit 1; \
	  else \
	    echo "Some packages are missing. Install them with:"; \
	    echo "  sudo apt-get install -y $$missing"; \
	    exit 1; \
	  fi; \
	fi
	@# The Signal K tests run the real server, installed into the build tree
	@# with Debian's npm (apt-get install npm); without it they skip.
	@if [ ! -x $(BUILD)/signalk/node_modules/.bin/signalk-server ]; then \
	  if command -v npm >/dev/null 2>&1; then \
	    echo "Installing $(SIGNALK_SERVER) into $(BUILD)/signalk"; \
	    npm install --silent --no-audit --no-fund --prefix $(BUILD)/signalk $(SIGNALK_SERVER) >/dev/null \
	      || echo "$(SIGNALK_SERVER) could not be installed; the Signal K tests will skip"; \
	  else \
	    echo "npm is missing; the Signal K tests will skip (sudo apt-get install npm)"; \
	  fi; \
	fi
	@# The tests of a comma decimal separator need a locale that has one.
	@if ! locale -a 2>/dev/null | grep -qix '$(COMMA_LOCALE_RE)'; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Generating the locale $(COMMA_LOCALE)"; \
	    grep -q '^$(COMMA_LOCALE) UTF-8' /etc/locale.gen 2>/dev/null || echo '$(COMMA_LOCALE) UTF-8' >>/etc/locale.gen; \
	    locale-gen >/dev/null || exit 1; \
	  else \
	    echo "The locale $(COMMA_LOCALE) is missing; its tests will skip. Generate it with:"; \
	    echo "  sudo sh -c \"echo '$(COMMA_LOCALE) UTF-8' >>/etc/locale.gen && locale-gen\""; \
	  fi; \
	fi

# A -DCMAKE_BUILD_TYPE=... in CMAKE_ARGS comes later on the command line and wins.
build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/program && ./gps-kelvane

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	cd $(BUILD) && ./bench/run-benchmarks

PACKAGE_BUILD ?= $(BUILD)/package
package: deps
	cmake -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=Release -DKELVANE_DEBIAN_FLAGS=ON \
	  -DBUILD_TESTING=OFF -DKELVANE_BENCHMARKS=OFF $(CMAKE_ARGS) >/dev/null
	cmake --build $(PACKAGE_BUILD) -j $(JOBS)
	cd $(PACKAGE_BUILD) && cpack -G DEB -B $(abspath $(BUILD))

clean:
	rm -rf $(BUILD)

# Fuzzing needs clang and its runtimes, which only this target installs.
# Every harness runs for FUZZ_SECONDS seconds, all at once; one summary line
# each, and the exit status counts the findings. New inputs go to
# build-fuzz/fuzz/corpus-<name>, findings to build-fuzz/fuzz/<name>-crash-*.
FUZZ_SECONDS ?= 60
FUZZERS := coursefile setupfile position numbers gpsinput kvset
fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) clang-14 libclang-rt-14-dev"
	CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DKELVANE_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build build-fuzz --target fuzzers -j $(JOBS)
	@fuzz/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS) $(FUZZERS)
