# The balance plot: gnuplot -e 'DATA="balance.dat"; OUT="balance.png"' balance.gp
set terminal pngcairo size 960,540 enhanced font "DejaVu Sans,11" background rgb "#1d1a17"
set output OUT
set border lc rgb "#c9b27c"
set key top left textcolor rgb "#e8dcc0" box lc rgb "#6b5a3a"
set title "Party level needed to win half of 100 fights (three default heroes, fair items)" textcolor rgb "#e8dcc0"
set xlabel "Quest" textcolor rgb "#e8dcc0"
set ylabel "Party level" textcolor rgb "#e8dcc0"
set xrange [0.5:40.5]
set yrange [0:105]
set xtics 1,3,40 textcolor rgb "#e8dcc0"
set ytics 0,10,100 textcolor rgb "#e8dcc0"
set grid lc rgb "#3a332b"
set label "above 99: not won" at 30.5,102 textcolor rgb "#a89a80" font ",9"
set arrow from 10,graph 0 to 10,graph 1 nohead lc rgb "#4a3f30" dt 2
set arrow from 20,graph 0 to 20,graph 1 nohead lc rgb "#4a3f30" dt 2
set arrow from 30,graph 0 to 30,graph 1 nohead lc rgb "#4a3f30" dt 2
set arrow from 40,graph 0 to 40,graph 1 nohead lc rgb "#4a3f30" dt 2
plot DATA using 1:2 with linespoints lw 2.5 pt 7 ps 0.9 lc rgb "#e0a030" title "castle level 1", \
     DATA using 1:3 with linespoints lw 2.5 pt 5 ps 0.9 lc rgb "#5fa8e0" title "castle level 5"
