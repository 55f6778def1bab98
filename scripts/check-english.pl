#!/usr/bin/env perl
# The English of translations/k9t_en.ts against its glossary and its rules
# (translations/glossary.txt says them): the glossary's terms, a count
# before a noun only through Qt's plural forms, one English text for one
# Chinese text, curly quotes. Prints every text that breaks one, with the
# rule; exits 1 when there is any.
#   check-english.pl GLOSSARY TS
use strict;
use warnings;
use utf8;
use open qw(:std :encoding(UTF-8));

my ($glossary_file, $ts_file) = @ARGV;
die "usage: check-english.pl GLOSSARY TS\n" unless $ts_file;

my @terms;
open(my $g, '<', $glossary_file) or die "cannot read $glossary_file: $!\n";
while (my $line = <$g>) {
  chomp $line;
  next if $line =~ /^\s*(#|$)/;
  my ($term, $never, $allowed, $meaning) = map { s/^\s+|\s+$//gr } split /\s\|(?=\s)/, $line, 4;
  die "$glossary_file: a line without its four fields: $line\n" unless defined $meaning;
  my @never = map { qr/$_/i } grep { length } split /\s+;\s+/, $never;
  my @allowed = map { qr/$_/i } grep { length } split /\s+;\s+/, ($allowed // '');
  push @terms, {term => $term, never => \@never, allowed => \@allowed};
}
close $g;

sub unescape {
  my ($s) = @_;
  $s =~ s/&lt;/</g;
  $s =~ s/&gt;/>/g;
  $s =~ s/&quot;/"/g;
  $s =~ s/&apos;/'/g;
  $s =~ s/&#x([0-9a-fA-F]+);/chr(hex $1)/ge;
  $s =~ s/&amp;/&/g;
  return $s;
}

open(my $t, '<', $ts_file) or die "cannot read $ts_file: $!\n";
my $xml = do { local $/; <$t> };
close $t;

my @messages;
while ($xml =~ m{<context>\s*<name>(.*?)</name>(.*?)</context>}gs) {
  my ($context, $body) = ($1, $2);
  while ($body =~ m{<message( numerus="yes")?>(.*?)</message>}gs) {
    my ($numerus, $m) = ($1, $2);
    my ($source) = $m =~ m{<source>(.*?)</source>}s;
    my ($comment) = $m =~ m{<comment>(.*?)</comment>}s;
    my ($translation) = $m =~ m{<translation[^>]*>(.*?)</translation>}s;
    next unless defined $translation;
    my @forms = $numerus ? ($translation =~ m{<numerusform>(.*?)</numerusform>}gs) : ($translation);
    push @messages, {
      context => $context, source => unescape($source), comment => unescape($comment // ''),
      numerus => $numerus ? 1 : 0, forms => [map { unescape($_) } @forms],
    };
  }
}

my $faults = 0;
sub fault {
  my ($m, $why, $text) = @_;
  print "$m->{context}: “$m->{source}” → “$text”: $why\n";
  ++$faults;
}

# A count before a noun: a number the text is given, then (after at most
# one word that says what kind, "project steps") a plural noun of the
# tool's. A word is a plural noun here when it ends in s and is none of
# the verbs and units the texts put after a number.
my $not_a_plural = qr/^(is|was|has|does|ms|s|as|us|its|this|plus|bps|
  appears|belongs|holds|lacks|takes|reports|changes|means|needs|stands|stays|
  runs|waits|reads|writes|goes|gives|keeps|shows|fails|
  moves|turns|stops|starts|follows|sends|comes|lies|fits|differs|remains)$/xi;
my $kind = qr/(?:project|more|other|further|CRC|length|whole|full|data|empty|free)/i;
my %english_of;
for my $m (@messages) {
  for my $text (@{$m->{forms}}) {
    for my $term (@terms) {
      my $left = $text;
      $left =~ s/$_/ /g for @{$term->{allowed}};
      for my $never (@{$term->{never}}) {
        if ($left =~ $never) {
          fault($m, "the glossary's word is “$term->{term}”, not “$&”", $text);
          last;
        }
      }
    }
    # A shell command to be typed keeps the quotes the shell wants.
    (my $prose = $text) =~ s/\bsh -c '[^']*'//g;
    if ($prose =~ /"/) {
      fault($m, "a straight quote: the windows use “…”", $text);
    } elsif ($prose =~ /(^|[\s(\[])'/ || $prose =~ /(?<!s)'($|[\s).,:;\]])/) {
      fault($m, "a single quote as a quote mark: the windows use “…”", $text);
    }
    if ($m->{numerus} && $text eq $m->{forms}[-1] && $text !~ /%[n\d]/) {
      fault($m, "a plural form without its count", $text);
    }
    if (!$m->{numerus}) {
      while ($text =~ /%\d+\s+(?:$kind\s+)?([[:alpha:]]+)\b/g) {
        my $word = $1;
        next unless $word =~ /[^s]s$/i || $word =~ /^(times|replies|entries)$/i;
        next if $word =~ $not_a_plural;
        fault($m, "a count before “$word”: a plural through %n in tr(..., n)", $text);
        last;
      }
    }
  }
  next if $m->{context} eq 'k9t::ShortNames';
  my $key = $m->{source} . "\x{0}" . $m->{comment};
  my $english = join("\x{0}", @{$m->{forms}});
  my $folded = lcfirst $english;
  if (exists $english_of{$key} && $english_of{$key}{folded} ne $folded) {
    fault($m, "elsewhere ($english_of{$key}{context}) “$english_of{$key}{english}”: one Chinese text, one English text", $english);
  } elsif (!exists $english_of{$key}) {
    $english_of{$key} = {folded => $folded, english => $english, context => $m->{context}};
  }
}

print scalar(@messages) . " texts looked at, " . scalar(@terms) . " glossary terms\n" unless $faults;
exit($faults ? 1 : 0);
