#!/usr/bin/env bash
# Makes src/messages/invisible_characters.inc, the ranges of characters that the shown
# text rule writes as their code (<U+200B>) because they draw nothing a reader can see,
# from Unicode's own data files (Debian's unicode-data package):
# - every Default_Ignorable_Code_Point (DerivedCoreProperties.txt): joiners, variation
#   selectors, tag characters, the Hangul fillers, Khmer's inherent vowels, ...;
# - every other format character (General_Category Cf, UnicodeData.txt) but those that
#   draw a sign of their own (Prepended_Concatenation_Mark, PropList.txt), and the line
#   and paragraph separators (Zl, Zp);
# - every blank but the ASCII one (Zs), which would pass for it;
# - the characters that are drawn blank though they are symbols: U+2800 BRAILLE PATTERN
#   BLANK.
# The table is committed; run this only to move to another Unicode version.
#
#   scripts/make-invisible-table.sh [UNICODE_DIR]   (default /usr/share/unicode)
set -euo pipefail
cd "$(dirname "$0")/.."
data=${1:-/usr/share/unicode}
out=src/messages/invisible_characters.inc
for file in DerivedCoreProperties.txt PropList.txt UnicodeData.txt; do
    if [ ! -f "$data/$file" ]; then
        echo "make-invisible-table.sh: no $data/$file (scripts/install-deps.sh unicode)" >&2
        exit 2
    fi
done
# "# DerivedCoreProperties-15.0.0.txt": the version of the data.
version_of() { sed -nE '1s/^# [A-Za-z]+-([0-9.]+)\.txt.*/\1/p' "$1"; }
version=$(version_of "$data/DerivedCoreProperties.txt")
if [ -z "$version" ] || [ "$(version_of "$data/PropList.txt")" != "$version" ]; then
    echo "make-invisible-table.sh: $data holds no one Unicode version" >&2
    exit 2
fi

# Every code point of the table, then the ranges of consecutive ones.
perl -e '
    use strict;
    my ($derived, $props, $names) = @ARGV;
    my %in;
    sub each_entry {  # "180B..180F ; Property # ..." with that property
        my ($file, $property, $take) = @_;
        open(my $f, "<", $file) or die "$file: $!\n";
        while (<$f>) {
            next unless /^([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*\Q$property\E\s*(#|$)/;
            $take->($_) for hex($1) .. hex($2 // $1);
        }
    }
    each_entry($derived, "Default_Ignorable_Code_Point", sub { $in{$_[0]} = 1 });
    my %prepended;
    each_entry($props, "Prepended_Concatenation_Mark", sub { $prepended{$_[0]} = 1 });
    # "200B;ZERO WIDTH SPACE;Cf;0;BN;;;;;N;;;;;"
    open(my $f, "<", $names) or die "$names: $!\n";
    while (<$f>) {
        my ($code, $name, $category) = split /;/;
        my $c = hex($code);
        $in{$c} = 1 if ($category eq "Cf" && !$prepended{$c}) || $category eq "Zl" ||
                       $category eq "Zp" || ($category eq "Zs" && $c != 0x20);
    }
    $in{0x2800} = 1;
    my @codes = sort { $a <=> $b } keys %in;
    for (my $i = 0; $i < @codes;) {
        my $j = $i + 1;
        $j++ while $j < @codes && $codes[$j] == $codes[$j - 1] + 1;
        printf "{0x%04X, 0x%04X},\n", $codes[$i], $codes[$j - 1];
        $i = $j;
    }
' "$data/DerivedCoreProperties.txt" "$data/PropList.txt" "$data/UnicodeData.txt" >"$out.ranges"

{
    echo "// Made by scripts/make-invisible-table.sh from Unicode $version's data files"
    echo "// (DerivedCoreProperties.txt, PropList.txt, UnicodeData.txt); do not edit."
    echo "// The characters that draw nothing a reader can see, as ranges {first, last} in"
    echo "// ascending order; the script says which they are."
    cat "$out.ranges"
} >"$out"
rm -f "$out.ranges"
echo "make-invisible-table.sh: $out from Unicode $version, $(grep -c '^{' "$out") ranges"
