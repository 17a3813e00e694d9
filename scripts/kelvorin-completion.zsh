#compdef kelvorin kelvorin-pclview
# zsh completion for kelvorin and kelvorin-pclview.

case $service in
kelvorin)
    _arguments -s -S \
        '--batch[run without the screen, commands from the file and standard input]' \
        '(-q --quiet)'{-q,--quiet}'[in batch mode show only error messages]' \
        '--png[also write every plot as a PNG file]:file name pattern (%d is the plot number, - standard output):_files -g "*.(#i)png(-.)"' \
        '--svg[also write every plot as an SVG file]:file name pattern (%d is the plot number, - standard output):_files -g "*.(#i)svg(-.)"' \
        '--pdf[also write every plot as a PDF file]:file name pattern (%d is the plot number, - standard output):_files -g "*.(#i)pdf(-.)"' \
        '--text[also write every plot as text]:file name pattern (%d is the plot number, - standard output):_files -g "*.(#i)txt(-.)"' \
        '--size[size of the pictures in pixels]:size (WIDTHxHEIGHT):(640x480 800x600 1280x960 1600x1200 1920x1440)' \
        '--cells[size of the text plots in cells]:size (COLUMNSxROWS):(80x24 100x30 120x40 160x50)' \
        '--color=-[colour in the text plots]::when:(auto always never)' \
        '--theme[the background plots are drawn on]:theme:(dark light auto)' \
        '--classic[show and write the 640 x 480, 16-colour graphics screen]' \
        '--no-live[do not keep the current plot beside the console]' \
        '(- *)'{-h,--help}'[show the usage]' \
        '(- *)--version[show the version]' \
        '1:command file:_files -g "*.(#i)fun(-.)"'
    ;;
kelvorin-pclview)
    _arguments \
        '(- *)'{-h,--help}'[show the usage]' \
        '(- *)--version[show the version]' \
        '1:printed page:_files -g "*.(#i)pcl(-.)"' \
        '2:PNG picture to write:_files -g "*.(#i)png(-.)"'
    ;;
esac
