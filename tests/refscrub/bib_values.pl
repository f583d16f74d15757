#!/usr/bin/perl
# Prints the distinct field values of the .bib files (and .bib.gz) that the
# given Debian packages install, as dpkg lists them, each ended by a NUL
# byte, in the order first seen. Fields that hold no typeset text
# (addresses, keys, file names) are left out. A value spelled with "#"
# gives each of its quoted pieces. A package that is not installed makes
# it fail.
use strict;
use warnings;

my %not_text = map { $_ => 1 } qw(url urldate doi eprint eprinttype eprintclass file pdf
  crossref xref entryset related ids isbn issn keywords langid langidopts hyphenation
  sortkey sorttitle sortname presort label shorthand options execute key bibsource bibdate
  issn-l journal-url coden lccn isbn-13 date-modified date-added mrclass mrnumber mrreviewer
  zmnumber oclc timestamp owner);

my @files;
for my $package (@ARGV) {
  open(my $list, '-|', 'dpkg-query', '-L', $package) or die "bib_values: dpkg-query: $!\n";
  my @listed = grep { /\.bib(\.gz)?$/ && -f } map { chomp; $_ } <$list>;
  close $list or die "bib_values: $package is not installed\n";
  push @files, @listed;
}
@files = sort @files;

my %seen;
local $/;
for my $file (@files) {
  my $fh;
  if ($file =~ /\.gz$/) { open($fh, '-|', 'gzip', '-dc', $file) or next }
  else { open($fh, '<', $file) or next }
  my $text = <$fh>;
  close $fh;
  next unless defined $text;
  emit($_) for values_of($text);
}

sub emit {
  my ($value) = @_;
  return if $value eq '' || $seen{$value}++;
  print $value, "\0";
}

# The values of every entry's fields: after "@type{" (or "(") come
# "name = value" pairs separated by commas.
sub values_of {
  my ($text) = @_;
  my @out;
  while ($text =~ /@\s*(\w+)\s*[{(]/g) {
    my $type = lc $1;
    next if $type eq 'comment' || $type eq 'preamble';
    my $pos = pos $text;
    # the citation key, unless this is a @string
    if ($type ne 'string') {
      next unless $text =~ /\G[^,=}\s]*\s*,/gc;
    }
    while ($text =~ /\G\s*([\w\-:.+]+)\s*=\s*/gc) {
      my $field = lc $1;
      my @pieces;
      while (1) {
        if ($text =~ /\G\{/gc) { push @pieces, balanced(\$text, '}') }
        elsif ($text =~ /\G"/gc) { push @pieces, balanced(\$text, '"') }
        elsif ($text =~ /\G[\w\-:.+]+/gc) { }
        else { last }
        last unless $text =~ /\G\s*#\s*/gc;
      }
      push @out, grep { defined } @pieces unless $not_text{$field};
      last unless $text =~ /\G\s*,/gc;
    }
    pos($text) = $pos unless defined pos $text;
  }
  return @out;
}

# The text up to the closing delimiter at brace depth 0; pos moves past it.
sub balanced {
  my ($ref, $close) = @_;
  my $start = pos $$ref;
  my $depth = 0;
  my $len = length $$ref;
  for (my $i = $start; $i < $len; ++$i) {
    my $c = substr($$ref, $i, 1);
    if ($c eq '{') { ++$depth; next }
    if ($c eq '}') {
      if ($depth == 0) {
        return undef if $close ne '}';
        pos($$ref) = $i + 1;
        return substr($$ref, $start, $i - $start);
      }
      --$depth;
      next;
    }
    if ($c eq '"' && $close eq '"' && $depth == 0) {
      pos($$ref) = $i + 1;
      return substr($$ref, $start, $i - $start);
    }
  }
  pos($$ref) = $len;
  return undef;
}
