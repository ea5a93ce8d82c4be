# Writes the user manual (one HTML page) from the README's user sections.
#
#   cmake -DREADME=README.md -DOUTPUT=help/index.html -DVERSION=3.0 -P make_manual.cmake
#
# Kept: the introduction and the sections named in SECTIONS below; the developer sections
# (folders, tests, benchmarks, dependencies) are left out. Understands the Markdown the README
# uses: "##"/"###" headings, paragraphs, "-" lists nested by indentation, fenced and indented
# code blocks, `code`, **bold** and [links](address).

set(SECTIONS "Install" "Programs" "The window" "Research the real web")

foreach(var README OUTPUT VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "make_manual.cmake: ${var} is not set")
  endif()
endforeach()

file(READ "${README}" text)
# CMake lists split at ";" and treat brackets specially: park those characters first.
string(REPLACE ";" "@SEMI@" text "${text}")
string(REPLACE "[" "@LB@" text "${text}")
string(REPLACE "]" "@RB@" text "${text}")
string(REPLACE "\r" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

function(inline_markup in out)
  set(s "${in}")
  string(REPLACE "&" "&amp;" s "${s}")
  string(REPLACE "<" "&lt;" s "${s}")
  string(REPLACE ">" "&gt;" s "${s}")
  string(REGEX REPLACE "`([^`]+)`" "<code>\\1</code>" s "${s}")
  string(REGEX REPLACE "\\*\\*([^*]+)\\*\\*" "<strong>\\1</strong>" s "${s}")
  string(REGEX REPLACE "@LB@([^@]+)@RB@\\(([^) ]+)\\)" "<a href=\"\\2\">\\1</a>" s "${s}")
  set(${out} "${s}" PARENT_SCOPE)
endfunction()

function(anchor_of title out)
  string(TOLOWER "${title}" s)
  string(REGEX REPLACE "[^a-z0-9]+" "-" s "${s}")
  string(REGEX REPLACE "^-|-$" "" s "${s}")
  set(${out} "${s}" PARENT_SCOPE)
endfunction()

set(html "")
set(toc "")
set(keep TRUE) # the introduction is kept
set(in_fence FALSE)
set(skip_fence FALSE)
set(in_pre FALSE)
set(in_para FALSE)
set(list_depth 0) # open <ul> elements
set(item_open FALSE)
set(prev_blank TRUE)
set(in_intro TRUE)
set(pending "") # text of the open paragraph or list item, marked up when it ends (bold may span lines)

macro(flush_text)
  if(NOT pending STREQUAL "")
    inline_markup("${pending}" marked)
    string(APPEND html "${marked}")
    set(pending "")
  endif()
endmacro()

# Closes the open paragraph, list or indented code block.
macro(close_blocks)
  flush_text()
  if(in_para)
    string(APPEND html "</p>\n")
    set(in_para FALSE)
  endif()
  if(in_pre)
    string(APPEND html "</pre>\n")
    set(in_pre FALSE)
  endif()
  while(list_depth GREATER 0)
    string(APPEND html "</li></ul>\n")
    math(EXPR list_depth "${list_depth} - 1")
  endwhile()
  set(item_open FALSE)
endmacro()

foreach(line IN LISTS lines)
  if(line MATCHES "^# ")
    continue() # the title: the page has its own
  endif()
  if(line MATCHES "^(##+) +(.*)$")
    string(LENGTH "${CMAKE_MATCH_1}" level)
    set(title "${CMAKE_MATCH_2}")
    set(in_intro FALSE)
    if(level EQUAL 2)
      list(FIND SECTIONS "${title}" found)
      set(keep FALSE)
      if(found GREATER -1)
        set(keep TRUE)
      endif()
    endif()
    if(keep)
      close_blocks()
      inline_markup("${title}" title_html)
      anchor_of("${title}" anchor)
      string(APPEND html "<h${level} id=\"${anchor}\">${title_html}</h${level}>\n")
      if(level EQUAL 2)
        string(APPEND toc "<li><a href=\"#${anchor}\">${title_html}</a></li>\n")
      endif()
    endif()
    set(prev_blank TRUE)
    continue()
  endif()
  if(NOT keep)
    continue()
  endif()

  if(line MATCHES "^```" AND in_intro)
    # The build commands at the top are for a source checkout, not for the installed program.
    if(skip_fence)
      set(skip_fence FALSE)
    else()
      set(skip_fence TRUE)
    endif()
    continue()
  endif()
  if(skip_fence)
    continue()
  endif()
  if(line MATCHES "^```")
    if(in_fence)
      string(APPEND html "</pre>\n")
      set(in_fence FALSE)
    else()
      close_blocks()
      string(APPEND html "<pre>")
      set(in_fence TRUE)
    endif()
    continue()
  endif()
  if(in_fence OR (in_pre AND line MATCHES "^    "))
    string(REPLACE "&" "&amp;" esc "${line}")
    string(REPLACE "<" "&lt;" esc "${esc}")
    string(REPLACE ">" "&gt;" esc "${esc}")
    if(in_pre)
      string(REGEX REPLACE "^    " "" esc "${esc}")
    endif()
    string(APPEND html "${esc}\n")
    continue()
  endif()

  if(line MATCHES "^[ ]*$")
    close_blocks()
    set(prev_blank TRUE)
    continue()
  endif()

  if(line MATCHES "^( *)- +(.*)$")
    string(LENGTH "${CMAKE_MATCH_1}" indent)
    math(EXPR depth "${indent} / 2 + 1")
    set(item "${CMAKE_MATCH_2}")
    flush_text()
    if(in_para)
      string(APPEND html "</p>\n")
      set(in_para FALSE)
    endif()
    if(depth GREATER list_depth)
      while(depth GREATER list_depth)
        string(APPEND html "<ul>\n")
        math(EXPR list_depth "${list_depth} + 1")
      endwhile()
    else()
      while(list_depth GREATER depth)
        string(APPEND html "</li></ul>\n")
        math(EXPR list_depth "${list_depth} - 1")
      endwhile()
      string(APPEND html "</li>\n")
    endif()
    string(APPEND html "<li>")
    set(pending "${item}")
    set(item_open TRUE)
    set(prev_blank FALSE)
    continue()
  endif()

  if(line MATCHES "^    " AND prev_blank AND NOT item_open)
    close_blocks()
    string(REGEX REPLACE "^    " "" code "${line}")
    string(REPLACE "&" "&amp;" code "${code}")
    string(REPLACE "<" "&lt;" code "${code}")
    string(REPLACE ">" "&gt;" code "${code}")
    string(APPEND html "<pre>${code}\n")
    set(in_pre TRUE)
    set(prev_blank FALSE)
    continue()
  endif()

  string(STRIP "${line}" stripped)
  if(item_open OR in_para)
    string(APPEND pending "\n${stripped}")
  else()
    string(APPEND html "<p>")
    set(pending "${stripped}")
    set(in_para TRUE)
  endif()
  set(prev_blank FALSE)
endforeach()
close_blocks()
if(in_fence)
  string(APPEND html "</pre>\n")
endif()

set(page "<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<title>Velmora ${VERSION} manual</title>
<style>
body { font-family: \"DejaVu Sans\", Verdana, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em; color: #1a1a1a; line-height: 1.45; }
h1, h2 { color: #0066b3; }
h2 { border-bottom: 2px solid #0066b3; padding-bottom: 0.2em; margin-top: 1.6em; }
code, pre { font-family: \"DejaVu Sans Mono\", monospace; background: #f2f4f5; }
pre { padding: 0.6em; overflow-x: auto; }
</style>
</head>
<body>
<h1>Velmora ${VERSION}</h1>
<nav><ul>
${toc}</ul></nav>
${html}</body>
</html>
")
string(REPLACE "@SEMI@" ";" page "${page}")
string(REPLACE "@LB@" "[" page "${page}")
string(REPLACE "@RB@" "]" page "${page}")
file(WRITE "${OUTPUT}.tmp" "${page}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
