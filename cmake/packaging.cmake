# Debian package of the suite: `make package` (cpack -G DEB in the build folder).
# The package holds what `make install` installs (the programs and their manual
# pages), under /usr (the DEB generator's default prefix).
# `make install` and `make package` build first; cpack itself then packs the
# programs as they are built instead of rebuilding the tree (its "preinstall" step
# would otherwise build all targets, also while tests run cpack).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(SPINE_PACKAGE_MAINTAINER "spine maintainers <spine-maintainers@example.org>"
    CACHE STRING "Maintainer field of the Debian package: NAME <EMAIL>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME spine-backbone)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${SPINE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "orthologous backbone of two genomes, from their sequences or a progressive Mauve alignment")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${SPINE_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack puts the summary in front and indents every line by one blank; a line
# that starts with a blank is shown verbatim, an empty one becomes " .".
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Command-line tools that align two genomes, or post-process the backbone file
which progressiveMauve writes for an alignment of two genomes (its
--backbone-output file):

 spinePair   runs every step below on two genomes, to the listing and its plot;
 spineAlign  aligns two genomes with minimap2's library (or converts PAF) into
             that backbone file, each base in at most one segment;
 spineOrient turns genome 2 and orders a draft's contigs against genome 1
             before tracing, with a map back to the original records;
 spineClean  drops the header and the one-genome segments and turns the
             segments reversed in genome 1;
 pairCoords  numbers the homologous blocks along both genomes (HomBlk file);
 spineTrace  finds the orthologous backbone, the chain of collinear blocks in
             the same order along both genomes read as circles, and lists
             every block with its circular numbers and a label;
 spinePlot   draws the listing as an SVG synteny plot;
 spineStats  counts what the listing tells in one table row: backbone
             share, inversions, breakpoints, double-cut-and-join distance;
 spineExport writes the listing as BED or GFF3 tracks of either genome;
 spanLabel   writes the rows of a tab-separated file as labelled ranges;
 spineGenome lists a genome's records (FASTA, FASTQ or GenBank, plain or
             gzip) and writes it as plain FASTA, as the workflow needs it;
 spineOrigin estimates a genome's origin and terminus of replication from
             its GC skew and DnaA boxes, for spineStats and spinePlot;
 spineCohort finds the synteny units, arrangement types, inversions,
             breakpoint and DCJ distances and a tree of a cohort of genomes
             aligned against one reference, with a picture.

Each program has a manual page.")

# Library dependencies from the programs' ELF headers, when dpkg-shlibdeps is there.
find_program(SPINE_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(SPINE_DPKG_SHLIBDEPS)
if(SPINE_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

# `make package_source`: the source tree without version control and build folders.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/build-[^/]*/")

include(CPack)
