# Thin wrapper over CMake: configure, build, test, bench, install.
BUILD      ?= build
ASAN_BUILD ?= build-asan
PREFIX     ?= /usr/local
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all build run run-backbone run-cohort cohort-bench cohort-page-bench test test-release test-sanitize bench agree truth origin fuzz install package workflow-test cluster-test clean prereqs

all: build

# The Debian packages of a group (tools/prereqs.sh lists them): core builds and
# tests; the workflow, cluster, agree and fuzz targets ask for their own group.
PREREQS ?= core
prereqs:
	@sh tools/prereqs.sh $(PREREQS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_ARGS)

build: prereqs $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# From genomes: E. coli 536 against DH1 through spineAlign and the pipeline.
run: build
	@sh examples/run_genomes.sh $(BUILD)

# Two real cohorts (S. aureus, E. coli) from their genomes through spineCohort.
run-cohort: build
	@sh examples/run_cohort.sh $(BUILD)

# The pipeline on a real progressiveMauve backbone file (H. pylori 26695 / J99).
run-backbone: build
	@sh examples/run.sh $(BUILD)

test: test-release test-sanitize workflow-test

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: prereqs
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPINE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE nosanitize

bench: build
	@sh bench/run.sh $(BUILD)

# spineAlign against progressiveMauve on every real pair examples/ can fetch and
# on simulated pairs: time, memory and agreement (bench/agree.py).
agree: build
	@python3 bench/agree.py $(BUILD)

# spineAlign and progressiveMauve against the exact truth of simulated pairs
# (bench/truth.py): a quick grid, or FULL=1 for 1 Mb genomes and more seeds;
# pairs with repeat families (IS elements, rRNA operons) among them.
truth: build
	@sh tools/prereqs.sh mauve
	@python3 bench/truth.py $(BUILD) $(if $(FULL),--full)

# spineOrigin against simulated genomes of known origin and terminus, the
# complete S. aureus chromosomes Debian ships (origin at position 1) and the
# time of a 5 Mb genome (bench/origin.py).
origin: build
	@nice -n 5 python3 bench/origin.py $(BUILD)

# spineCohort against the truth of simulated cohorts of 20 and 100 genomes,
# alone on 1,000, the workflow's cohort mode end to end on 100 genomes of 5 Mb,
# and the SLURM jobs of 1,000 (bench/cohort.py).
cohort-bench: build
	@sh tools/prereqs.sh bench
	@sh tools/prereqs.sh workflow
	@nice -n 5 python3 bench/cohort.py $(BUILD)

# The cohort's interactive page (workflow/scripts/cohort_page.py) of 100
# genomes of 5 Mb: its size and the time Chromium takes to draw its tracks
# (bench/cohort_page.py).
cohort-page-bench: build
	@sh tools/prereqs.sh workflow
	@nice -n 5 python3 bench/cohort_page.py $(BUILD)

fuzz:
	@sh fuzz/run.sh build-fuzz

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: build
	cd $(BUILD) && cpack -G DEB

workflow-test: build
	@sh workflow/test.sh $(BUILD)

# Not part of test: starts (and stops) a throwaway SLURM cluster; needs root.
cluster-test: build
	@sh workflow/cluster-test.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
