#!/usr/bin/perl
# Fails when a picture, icon or movie is read from a path anywhere but
# through base/UserFile, which bounds what the decoder allocates. Pictures of
# the program's resources (":/...") may be read directly. Usage:
#   picture_reads.pl <source folder>
use strict;
use warnings;
use File::Find;

my $root = shift or die "usage: $0 <source folder>\n";
my @folders = qw(app base devices download effects files show ui);
my %helper = map { $_ => 1 } qw(base/UserFile.cpp base/UserFile.h);

# Paths that tables or functions of the file build under ":/", which the
# rules below cannot see: "file|argument as written".
my %resource = map { $_ => 1 } (
    'ui/effects/DirectionCtrl.cpp|QString::fromLatin1(paths[i])',
    'ui/options/OptionsDlg.cpp|kIcons[page].picture',
    'ui/live/FadingWnd.cpp|icons[i]',
    'ui/live/FadingWnd.cpp|icon',
    'ui/live/LiveOptWnd.cpp|LivePicture(QStringLiteral("Pause"), pause)',
    'ui/live/LiveOptWnd.cpp|LivePicture(QStringLiteral("BlackOut"), blackOut)',
    'ui/live/LiveOptWnd.cpp|LivePicture(QStringLiteral("BeamOn"), beamOn)',
    'ui/profile/ProfileTab.cpp|icon',
    'ui/profile/ProfileTab.cpp|path',
    'ui/profile/ChannelsStrip.cpp|path',
    'ui/timeline/TimeLineHeader.cpp|name',
    'ui/timeline/ColorDlg.cpp|iconPath',
    'ui/timeline/FilterDlg.cpp|path',
    'ui/scene/EditSceneWnd.cpp|icon',
    'base/widgets/VXTabs.cpp|path',
);
my %folders; # the file's names that hold a ":/" folder

# The argument list that opens at $s[$i] ('(' or '{'), up to its match.
sub argument {
    my ($s, $i) = @_;
    my ($depth, $quote, $out) = (0, 0, '');
    for (my $k = $i; $k < length $s; $k++) {
        my $c = substr($s, $k, 1);
        if ($quote) {
            $quote = 0 if $c eq '"' && substr($s, $k - 1, 1) ne '\\';
        } elsif ($c eq '"') {
            $quote = 1;
        } elsif ($c eq '(' || $c eq '{') {
            $depth++;
            next if $depth == 1;
        } elsif ($c eq ')' || $c eq '}') {
            return $out if --$depth == 0;
        }
        $out .= $c;
    }
    return $out;
}

# True when the argument may be a path that is not a resource.
sub path_like {
    my ($file, $arg) = @_;
    $arg =~ s/^\s+|\s+$//g;
    return 0 if $arg eq '' || $arg =~ /":\//;
    return 0 if $arg =~ /^UserFile::/;
    return 1 if $arg =~ /^"/; # a literal outside the resources
    return 0 if $resource{"$file|$arg"};
    # A parameter list: a function returning a picture is declared.
    return 0 if $arg =~ /^(const\s+)?(char|QString)\b/;
    for my $word ($arg =~ /\b([A-Za-z_]\w*)\b/g) {
        return 0 if $folders{$word} || $word eq 'Icon' && $file eq 'ui/scene/EditSceneWnd.cpp';
    }
    my $top = $arg;
    1 while $top =~ s/\([^()]*\)/#/g;
    return 0 if $top =~ /,/; # a width and a height, or a size and a format
    return 0 if $arg =~ /^(QSize|ShownPictureSize)\b|\bsize\(\)|^(\w+\.)?rect\(\)\.size\(\)$/;
    return $arg =~ /path|file|folder|name|icon|Path|File|Folder|Name|Icon|\+|\.arg\(|QString/;
}

my @faults;
find({ no_chdir => 1, wanted => sub {
    return unless /\.(cpp|h)$/;
    (my $file = $File::Find::name) =~ s/^\Q$root\E\/?//;
    return if $helper{$file};
    open(my $in, '<', $File::Find::name) or die "$File::Find::name: $!\n";
    my @lines = <$in>;
    close $in;
    %folders = ();
    for (@lines) {
        $folders{$1} = 1 if /\b(\w+)(\[\])?\s*=\s*(QStringLiteral\(|QString\(|QLatin1String\()?":\// || /#define\s+(\w+)\s+":\//;
    }
    for (@lines) {
        $folders{$1} = 1 if /\b(\w+)\s*=\s*(QString\()?(\w+)\)?;/ && $folders{$3};
    }
    my $n = 0;
    for my $line (@lines) {
        $n++;
        $line =~ s/\/\/.*$//;
        my $at = "$file:$n: " . ($line =~ s/^\s+|\s+$//gr);
        if ($line =~ /\bQImageReader\b|\bQMovie\s*[({]|new\s+QMovie\b|\bQMovie\s+\w+\s*[({;]|loadFromData|fromData\s*\(|addFile\s*\(/) {
            push @faults, $at;
            next;
        }
        while ($line =~ /\.load\s*\(/g) {
            my $arg = argument($line, pos($line) - 1);
            push @faults, $at if $arg =~ /\S/ && $arg !~ /^\s*(QStringLiteral\()?":\//;
        }
        while ($line =~ /\bQ(Pixmap|Image|Icon|Bitmap)\b(\s+\w+)?\s*([({])/g) {
            my $arg = argument($line, pos($line) - 1);
            push @faults, $at if path_like($file, $arg);
        }
    }
} }, map { "$root/$_" } @folders);

if (@faults) {
    print "Read a picture, icon or movie through UserFile instead:\n";
    print "  $_\n" for sort @faults;
    exit 1;
}
print "Every picture read from a path goes through UserFile.\n";
