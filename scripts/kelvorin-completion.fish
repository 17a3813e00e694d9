# fish completion for kelvorin and kelvorin-pclview.

complete -c kelvorin -l batch -d 'Run without the screen, commands from the file and standard input'
complete -c kelvorin -s q -l quiet -d 'In batch mode show only error messages'
complete -c kelvorin -l png -r -F -d 'Also write every plot as a PNG file (%d: plot number, -: standard output)'
complete -c kelvorin -l svg -r -F -d 'Also write every plot as an SVG file (%d: plot number, -: standard output)'
complete -c kelvorin -l pdf -r -F -d 'Also write every plot as a PDF file (%d: plot number, -: standard output)'
complete -c kelvorin -l text -r -F -d 'Also write every plot as text (%d: plot number, -: standard output)'
complete -c kelvorin -l size -x -a '640x480 800x600 1280x960 1600x1200 1920x1440' -d 'Size of the pictures in pixels'
complete -c kelvorin -l cells -x -a '80x24 100x30 120x40 160x50' -d 'Size of the text plots in cells'
complete -c kelvorin -l color -f -a 'auto always never' -d 'Colour in the text plots'
complete -c kelvorin -l theme -x -a 'dark light auto' -d 'The background plots are drawn on'
complete -c kelvorin -l classic -d 'Show and write the 640 x 480, 16-colour graphics screen'
complete -c kelvorin -l no-live -d 'Do not keep the current plot beside the console'
complete -c kelvorin -s h -l help -d 'Show the usage'
complete -c kelvorin -l version -d 'Show the version'

complete -c kelvorin-pclview -s h -l help -d 'Show the usage'
complete -c kelvorin-pclview -l version -d 'Show the version'
