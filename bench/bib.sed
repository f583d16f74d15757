# A dozen substitutions of the kind refscrub makes, for GNU sed as a peer.
s/&/\&amp;/g
s/\\'e/\&#xe9;/g
s/\\'{e}/\&#xe9;/g
s/\\"o/\&#xf6;/g
s/\\"{o}/\&#xf6;/g
s/\\"u/\&#xfc;/g
s/\\`a/\&#xe0;/g
s/\\c{c}/\&#xe7;/g
s/---/\&#8212;/g
s/--/\&#8211;/g
s/~/\&#160;/g
s/\\emph{\([^}]*\)}/<em>\1<\/em>/g
