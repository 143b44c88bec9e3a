/*
 * Holds the CSS for the generated pages as one constant string, handed out whole by a single
 * function that takes no input and keeps no state. Base rules come first, then blocks for narrow
 * screens, wider screens and print, which override them. That order matters: between selectors of
 * equal weight the later rule wins, so .bracket turns from grid to block on a phone only because
 * its narrow rule follows the base one.
 */
#include "web/site_style.h"

namespace kv {

// The view points at a string literal, which lives as long as the program, so callers may keep it
// without copying.
std::string_view site_style() {
  // The raw literal ends at the first )css", so the style text must never contain that sequence.
  // Each bracket round doubles its row span: an .r3 cell covers 4 rows, level with four
  // first-round cells, and .r10 covers 512; a further round needs its own rule or its cells span
  // one row. Up to 700px only the round holding the URL's :target shows, or the first child when
  // nothing is targeted.
  return R"css(*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0;font:15px/1.4 system-ui,-apple-system,"Segoe UI",Roboto,sans-serif;color:#111;background:#fff}
main{padding:0 12px 24px;max-width:100%}
h1{font-size:1.4em;margin:.6em 0 .3em}
h2{font-size:1.15em;margin:1em 0 .4em}
h3{font-size:.95em;margin:.2em 0 .4em;color:#444}
a{color:#0645ad}
nav.site{display:flex;flex-wrap:wrap;gap:4px 14px;padding:8px 12px;background:#123;}
nav.site a{color:#fff;text-decoration:none;font-weight:600}
footer{padding:8px 12px;color:#555;font-size:.85em;border-top:1px solid #ddd}
table{border-collapse:collapse}
th,td{border:1px solid #ccc;padding:3px 6px;text-align:left;vertical-align:top}
.scroll{overflow-x:auto;max-width:100%}
.st{font-size:.8em;color:#555;margin-right:4px}
.sd{font-size:.8em;color:#a00;margin-left:3px}
.state{color:#333}
.sc{font-weight:600}
.at{color:#555;font-size:.85em}
.w{font-weight:700}
.no{float:right;font-size:.75em;color:#777}
.tabs{display:flex;flex-wrap:wrap;gap:4px;margin:0 0 6px}
.tabs a{padding:2px 8px;border:1px solid #99a;border-radius:4px;text-decoration:none;font-size:.85em}
.bracket{display:grid;grid-auto-flow:column;grid-auto-columns:minmax(170px,1fr);overflow-x:auto;max-width:100%}
.round{display:contents}
.round h3{margin:0;padding-bottom:2px}
.cell{display:flex;align-items:center;padding:2px 6px 2px 0;min-width:0}
.r2>.cell{grid-row:span 2}.r3>.cell{grid-row:span 4}.r4>.cell{grid-row:span 8}
.r5>.cell{grid-row:span 16}.r6>.cell{grid-row:span 32}.r7>.cell{grid-row:span 64}
.r8>.cell{grid-row:span 128}.r9>.cell{grid-row:span 256}.r10>.cell{grid-row:span 512}
.m{width:100%;border:1px solid #99a;border-radius:4px;padding:2px 5px;background:#f8f9fc;font-size:.85em;word-break:break-word}
.m.bye{background:#fff;border-style:dashed}
.m .s{min-height:1.3em}
.cross td.self{background:#888}
.oop td{min-width:10em}
.om{border:1px solid #99a;border-radius:4px;padding:3px 5px;margin:2px 0;background:#f8f9fc}
.om.done{background:#eef6ee}
.fb,.vs{font-size:.8em;color:#666}
.ev{font-size:.8em}
.board{font-size:1.5em}
.board .om{font-size:1em}
@media (max-width:700px){
.bracket{display:block}
.bracket .round{display:none}
.bracket .round:target,.bracket .round:has(:target){display:block}
.bracket:not(:has(:target)) .round:first-child{display:block}
}
@media (min-width:701px){.tabs{display:none}}
@media print{
@page{size:landscape;margin:10mm}
nav.site,nav.tabs,footer{display:none}
body{font-size:9pt}
.bracket{overflow:visible;display:grid;grid-auto-columns:minmax(0,1fr)}
.bracket .round{display:contents}
.bracket .q{break-before:page}
.m{break-inside:avoid}
.scroll{overflow:visible}
section.venue{break-after:page}
section.draw,section.group{break-inside:avoid-page}
a{color:#000;text-decoration:none}
}
)css";
}

}  // namespace kv
