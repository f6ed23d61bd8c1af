# Two commands: `make run` builds and runs Tarnivo; `make test` builds it and runs every test.
BUILD := build
JOBS := $(shell nproc)

.PHONY: run test build deps-run deps-test ctest page-tests e2e-tests bench clean

run: deps-run build
	./$(BUILD)/tarnivo

test: deps-test build
	BUILD=$(BUILD) JOBS=$(JOBS) scripts/run-tests.sh

deps-run:
	@scripts/install-deps.sh run

deps-test:
	@scripts/install-deps.sh test

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD) -j $(JOBS)

ctest:
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

page-tests:
	node --test --test-concurrency=$(JOBS) tests/page/

e2e-tests:
	node --test --test-concurrency=1 tests/e2e/

clean:
	rm -rf $(BUILD)
