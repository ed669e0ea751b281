# Writes the package's copy of CHANGELOG.md to OUTPUT. The source tree heads the changes
# made since the last release "Unreleased"; a package built from it holds them, so its
# copy heads them with the package's version instead.
#   cmake -DSOURCE=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE_VERSION=1.0-1 -P packaged_changelog.cmake
file(READ ${SOURCE} text)
string(REPLACE "\n## Unreleased\n"
  "\n## ${PACKAGE_VERSION}: the changes made after the release below\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
