/* The cohort page (workflow/scripts/cohort_page.py): every genome a track of
   its synteny units in its own order, the neighbour-joining tree beside them,
   the arrangement types, inversions and DCJ distances below. Data: the JSON
   in #cohort-data. Hand-written SVG: one path a unit and genome. */
'use strict';
(function () {
    var D = JSON.parse(document.getElementById('cohort-data').textContent);
    performance.mark('cohort-data');
    var G = D.genomes.length, U = D.units.length;
    var ROW = 24, TOP = 8, TREE_W = 180, LABEL_W = 170, GAP_PX = 6;
    // The tracks take the window's width beside the panel of the hovered unit.
    var TRACK_W = Math.max(500, Math.min(1400, window.innerWidth - TREE_W - LABEL_W - 480));

    function esc(s) {
        return String(s).replace(/[&<>"']/g, function (c) {
            return { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }[c];
        });
    }
    function bp(n) { return String(n).replace(/\B(?=(\d{3})+(?!\d))/g, ','); }

    // where[u][g]: the unit's place in genome g, or null where the genome lacks it.
    var where = D.units.map(function () { return new Array(G).fill(null); });
    D.place.forEach(function (list, g) {
        list.forEach(function (p) { where[p[0]][g] = p; });
    });

    // The colour of a unit: its place along the reference (neighbours told
    // apart by lightness); units not in every genome washed out.
    function colour(u) {
        var hue = Math.round(300 * u / Math.max(1, U - 1));
        var light = u % 2 ? 62 : 44;
        return 'hsl(' + hue + ',' + (D.units[u].core ? 70 : 15) + '%,' + light + '%)';
    }

    // A genome's units in its own order: its records from the one holding the
    // earliest reference unit (a draft's contigs as they follow the
    // reference), each record's units by their start in it.
    function genomeOrder(g) {
        var list = D.place[g].slice();
        var first = {};
        list.forEach(function (p) { if (!(p[1] in first) || p[0] < first[p[1]]) first[p[1]] = p[0]; });
        list.sort(function (a, b) { return a[1] === b[1] ? a[2] - b[2] : first[a[1]] - first[b[1]]; });
        return list;
    }

    var orders = {
        tree: D.treeOrder.length === G ? D.treeOrder.slice() : D.genomes.map(function (_, i) { return i; }),
        name: D.genomes.map(function (_, i) { return i; }).sort(function (a, b) {
            return D.genomes[a] < D.genomes[b] ? -1 : D.genomes[a] > D.genomes[b] ? 1 : 0;
        }),
        type: D.genomes.map(function (_, i) { return i; }).sort(function (a, b) {
            return (+D.types[a].slice(1)) - (+D.types[b].slice(1)) || (D.genomes[a] < D.genomes[b] ? -1 : 1);
        })
    };
    var current = 'tree';
    var tablesDrawn = false;
    var rowOf = new Array(G);

    var app = document.getElementById('app');
    app.innerHTML =
        '<div class="bar"><label>Order the genomes by <select id="order">' +
        '<option value="tree">the tree</option><option value="name">name</option>' +
        '<option value="type">arrangement type</option></select></label>' +
        '<span class="hint">Hover a unit to see it in every genome; click it to mark it in every track ' +
        '(click again or on the background to clear).</span></div>' +
        '<div class="main"><div class="tracks"><svg id="tracks"></svg></div>' +
        '<aside id="info"><p class="hint">Hover a unit.</p></aside></div>' +
        '<h2>Arrangement types</h2><div id="types"></div>' +
        '<h2>Inversions</h2><div id="inversions"></div>' +
        '<h2>DCJ distances</h2><p class="hint">Double-cut-and-join operations between the circular ' +
        'orders of the units both genomes hold; rows and columns in the tracks\' order.</p><div id="dcj"></div>';

    var svg = document.getElementById('tracks');
    var info = document.getElementById('info');
    var height = TOP * 2 + G * ROW;
    svg.setAttribute('width', TREE_W + LABEL_W + TRACK_W + 10);
    svg.setAttribute('height', height);

    // The widest genome sets the scale: units drawn at their reference length.
    var layout = [], widest = 1;
    for (var g = 0; g < G; ++g) {
        var list = genomeOrder(g), total = 0, prev = -1;
        list.forEach(function (p) { if (prev >= 0 && p[1] !== prev) total += 1; prev = p[1]; total += D.units[p[0]].length; });
        layout.push(list);
        widest = Math.max(widest, total);
    }

    // The tracks: built as one string (numbers only), the names set as text.
    var parts = ['<g id="tree"></g>'];
    var elements = D.units.map(function () { return []; });
    for (g = 0; g < G; ++g) {
        parts.push('<g class="row" data-g="' + g + '"><text class="label" x="' + (TREE_W + LABEL_W - 8) +
                   '" y="15"></text><line class="axis" x1="' + (TREE_W + LABEL_W) + '" x2="' + (TREE_W + LABEL_W + TRACK_W) +
                   '" y1="12" y2="12"/>');
        var x = TREE_W + LABEL_W, record = -1, scale = (TRACK_W - GAP_PX * D.records[g]) / widest;
        layout[g].forEach(function (p) {
            if (record >= 0 && p[1] !== record) {
                parts.push('<line class="contig" x1="' + (x + GAP_PX / 2) + '" x2="' + (x + GAP_PX / 2) + '" y1="2" y2="22"/>');
                x += GAP_PX;
            }
            record = p[1];
            var w = Math.max(1, D.units[p[0]].length * scale), a = Math.min(5, w / 2);
            var y0 = p[4] > 0 ? 2 : 12, y1 = y0 + 10, ym = y0 + 5, d;
            if (p[4] > 0) d = 'M' + x + ' ' + y0 + 'H' + (x + w - a) + 'L' + (x + w) + ' ' + ym + 'L' + (x + w - a) + ' ' + y1 + 'H' + x + 'Z';
            else d = 'M' + (x + w) + ' ' + y0 + 'H' + (x + a) + 'L' + x + ' ' + ym + 'L' + (x + a) + ' ' + y1 + 'H' + (x + w) + 'Z';
            parts.push('<path class="u" data-u="' + p[0] + '" fill="' + colour(p[0]) + '" d="' + d + '"/>');
            x += w;
        });
        parts.push('</g>');
    }
    performance.mark('cohort-built');
    svg.innerHTML = parts.join('');
    performance.mark('cohort-svg');
    var rows = svg.querySelectorAll('g.row');
    rows.forEach(function (row, g) {
        row.querySelector('text').textContent = D.genomes[g] + ' (' + D.types[g] + ')';
        row.querySelectorAll('path.u').forEach(function (el) { elements[+el.getAttribute('data-u')].push(el); });
    });

    function drawTree(show) {
        var t = document.getElementById('tree');
        t.innerHTML = '';
        if (!show || !D.tree) return;
        var deepest = 0;
        function depth(n, d) {
            n.d = d + n[1];
            deepest = Math.max(deepest, n.d);
            n[2].forEach(function (c) { depth(c, n.d); });
        }
        depth(D.tree, 0);
        var kx = (TREE_W - 16) / (deepest || 1), out = [];
        function place(n) {
            n.x = 8 + n.d * kx;
            if (!n[2].length) { n.y = TOP + rowOf[n[0]] * ROW + 12; return; }
            n[2].forEach(place);
            var ys = n[2].map(function (c) { return c.y; });
            n.y = (Math.min.apply(null, ys) + Math.max.apply(null, ys)) / 2;
            out.push('<line x1="' + n.x + '" x2="' + n.x + '" y1="' + Math.min.apply(null, ys) + '" y2="' + Math.max.apply(null, ys) + '"/>');
            n[2].forEach(function (c) {
                out.push('<line x1="' + n.x + '" x2="' + c.x + '" y1="' + c.y + '" y2="' + c.y + '"><title>' + c[1] + ' DCJ</title></line>');
                if (!c[2].length) out.push('<line class="leaf" x1="' + c.x + '" x2="' + (TREE_W + 4) + '" y1="' + c.y + '" y2="' + c.y + '"/>');
            });
        }
        place(D.tree);
        t.innerHTML = out.join('');
    }

    function arrange(name) {
        current = name;
        orders[name].forEach(function (g, r) { rowOf[g] = r; });
        rows.forEach(function (row, g) { row.setAttribute('transform', 'translate(0,' + (TOP + rowOf[g] * ROW) + ')'); });
        drawTree(name === 'tree');
        if (tablesDrawn) drawDistances();
    }

    // Hover: where the unit lies in every genome, in the tracks' order.
    var shown = -1;
    function showUnit(u, g) {
        var unit = D.units[u], h = [];
        h.push('<h3>' + esc(unit.name) + '</h3><p>reference ' + bp(unit.start) + '\u2013' + bp(unit.end) + ', ' +
               bp(unit.length) + ' bp, ' + (unit.core ? 'core' : 'not core') + ', in ' + unit.genomes + ' of ' + G +
               ' genomes</p><table><thead><tr><th>genome</th><th>record</th><th>start</th><th>end</th><th>strand</th>' +
               '<th>aligned bp</th></tr></thead><tbody>');
        orders[current].forEach(function (k) {
            var p = where[u][k];
            h.push('<tr' + (k === g ? ' class="here"' : '') + '><td>' + esc(D.genomes[k]) + '</td>' +
                   (p ? '<td>' + esc(D.recordNames[k][p[1]]) + '</td><td>' + bp(p[2]) + '</td><td>' + bp(p[3]) +
                        '</td><td>' + (p[4] > 0 ? '+' : '\u2212') + '</td><td>' + bp(p[5]) + '</td>'
                      : '<td colspan="5" class="absent">absent</td>') + '</tr>');
        });
        h.push('</tbody></table>');
        info.innerHTML = h.join('');
        shown = u;
    }
    svg.addEventListener('mouseover', function (ev) {
        var t = ev.target;
        if (!t.classList || !t.classList.contains('u')) return;
        var u = +t.getAttribute('data-u'), g = +t.parentNode.getAttribute('data-g');
        showUnit(u, g);
    });

    // Click: the unit marked in every track.
    var marked = -1;
    function mark(u) {
        if (marked >= 0) elements[marked].forEach(function (el) { el.classList.remove('sel'); });
        marked = u === marked ? -1 : u;
        if (marked >= 0) elements[marked].forEach(function (el) { el.classList.add('sel'); });
        svg.classList.toggle('has-sel', marked >= 0);
    }
    svg.addEventListener('click', function (ev) {
        var t = ev.target;
        if (t.classList && t.classList.contains('u')) mark(+t.getAttribute('data-u'));
        else if (marked >= 0) mark(marked);
    });

    document.getElementById('order').addEventListener('change', function (ev) { arrange(ev.target.value); });

    // Arrangement types and their orders of core units.
    function drawTypes() {
        var members = {};
        D.types.forEach(function (t, g) { (members[t] = members[t] || []).push(D.genomes[g]); });
        var h = ['<table class="types"><thead><tr><th>type</th><th>genomes</th><th>core units</th><th>members</th>' +
                 '<th>order of the core units</th></tr></thead><tbody>'];
        D.orders.forEach(function (o) {
            h.push('<tr><td>' + esc(o.type) + '</td><td>' + o.genomes + '</td><td>' + o.core + '</td><td class="names">' +
                   esc((members[o.type] || []).join(', ')) + '</td><td class="order">' +
                   o.order.map(function (s) { return '<span class="' + (s[0] === '-' ? 'rev' : 'fwd') + '">' + esc(s) + '</span>'; }).join(' ') +
                   '</td></tr>');
        });
        h.push('</tbody></table>');
        document.getElementById('types').innerHTML = D.orders.length ? h.join('') : '<p>None.</p>';
    }

    function drawInversions() {
        if (!D.inversions.length) { document.getElementById('inversions').innerHTML = '<p>None.</p>'; return; }
        var h = ['<table><thead><tr><th>inversion</th><th>start</th><th>end</th><th>length</th><th>units</th>' +
                 '<th>origin offset</th><th>terminus offset</th><th>carriers</th><th>genomes</th></tr></thead><tbody>'];
        D.inversions.forEach(function (v) {
            h.push('<tr><td>' + esc(v.name) + '</td><td>' + bp(v.start) + '</td><td>' + bp(v.end) + '</td><td>' + bp(v.length) +
                   '</td><td>' + v.units + '</td><td>' + v.origin.toFixed(4) + '</td><td>' + v.terminus.toFixed(4) +
                   '</td><td>' + v.carriers + '</td><td class="names">' + esc(v.genomes.join(', ')) + '</td></tr>');
        });
        h.push('</tbody></table>');
        document.getElementById('inversions').innerHTML = h.join('');
    }

    var most = 0;
    D.dcj.forEach(function (r) { r.forEach(function (v) { if (v !== null && v > most) most = v; }); });
    function drawDistances() {
        var order = orders[current];
        var h = ['<table class="dcj"><thead><tr><th></th>'];
        order.forEach(function (k) { h.push('<th class="col"><span>' + esc(D.genomes[k]) + '</span></th>'); });
        h.push('</tr></thead><tbody>');
        order.forEach(function (g) {
            h.push('<tr><th>' + esc(D.genomes[g]) + '</th>');
            order.forEach(function (k) {
                var v = D.dcj[g][k];
                var shade = v === null ? '#fff' : 'hsl(210,60%,' + (97 - 50 * v / (most || 1)).toFixed(0) + '%)';
                h.push('<td style="background:' + shade + (v !== null && v > most / 2 ? ';color:#fff' : '') + '" title="' +
                       esc(D.genomes[g] + ' \u2013 ' + D.genomes[k]) + '">' + (v === null ? 'NA' : v) + '</td>');
            });
            h.push('</tr>');
        });
        h.push('</tbody></table>');
        document.getElementById('dcj').innerHTML = h.join('');
    }

    arrange('tree');
    performance.mark('cohort-arranged');
    window.cohortPage = { arrange: arrange, mark: mark, order: function () { return orders[current].slice(); } };
    // The tracks are shown first; the tables below them (a distance table of
    // a hundred genomes has ten thousand cells) follow once the tracks are
    // on the screen.
    requestAnimationFrame(function () {
        setTimeout(function () {
            window.cohortDrawn = performance.now();
            drawTypes();
            drawInversions();
            tablesDrawn = true;
            drawDistances();
            performance.mark('cohort-tables');
            document.body.setAttribute('data-drawn', 'yes');
        }, 0);
    });
})();
