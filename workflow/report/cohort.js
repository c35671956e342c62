/* The cohort page (workflow/scripts/cohort_page.py): every genome a track of
   its synteny units in its own order, the neighbour-joining tree beside them,
   the arrangement types, inversions and DCJ distances below. Data: the JSON
   in #cohort-data. The tracks' units on one canvas; the tree and the
   outlines of the hovered and marked units SVG. */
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
        '<div class="main"><div class="tracks"><div id="tracks"></div></div>' +
        '<aside id="info"><p class="hint">Hover a unit.</p></aside></div>' +
        '<h2>Arrangement types</h2><div id="types"></div>' +
        '<h2>Inversions</h2><div id="inversions"></div>' +
        '<h2>DCJ distances</h2><p class="hint">Double-cut-and-join operations between the circular ' +
        'orders of the units both genomes hold; rows and columns in the tracks\' order.</p><div id="dcj"></div>';

    var tracks = document.getElementById('tracks');
    var info = document.getElementById('info');
    var height = TOP * 2 + G * ROW;

    // The widest genome sets the scale: units drawn at their reference length.
    var layout = [], widest = 1;
    for (var g = 0; g < G; ++g) {
        var list = genomeOrder(g), total = 0, prev = -1;
        list.forEach(function (p) { if (prev >= 0 && p[1] !== prev) total += 1; prev = p[1]; total += D.units[p[0]].length; });
        layout.push(list);
        widest = Math.max(widest, total);
        // At least 2 px a unit, so that every unit can be seen and pointed at.
        TRACK_W = Math.max(TRACK_W, 2 * list.length + GAP_PX * D.records[g]);
    }
    // But a unit is never narrower than 1 px, and a cohort of hundreds of
    // units has many that are smaller than that at full scale: the scale
    // shrinks (by a factor found by halving) until every track, with its
    // widened units and the gaps between its contigs, fits in the width.
    function fits(k) {
        for (var g = 0; g < G; ++g) {
            var room = TRACK_W - GAP_PX * D.records[g], scale = k * room / widest, total = 0;
            for (var i = 0; i < layout[g].length; ++i) total += Math.max(1, D.units[layout[g][i][0]].length * scale);
            if (total > room) return false;
        }
        return true;
    }
    var shrink = 1;
    if (!fits(1)) {
        var lo = 0, hi = 1;
        for (var step = 0; step < 30; ++step) {
            var mid = (lo + hi) / 2;
            if (fits(mid)) lo = mid; else hi = mid;
        }
        shrink = lo;
    }
    tracks.style.width = (TREE_W + LABEL_W + TRACK_W + 10) + 'px';
    tracks.style.height = height + 'px';

    // The tracks are drawn on one canvas: a hundred genomes of a few hundred
    // units are tens of thousands of shapes, too many for the page to lay out
    // and paint as elements in time, and one canvas can fill a unit in every
    // track at once. Kept per track, in its own pixels: its units in drawing
    // order with their left edge, width and strand (the mouse finds its unit
    // by a binary search on the left edges), where each unit sits in it (-1:
    // absent), and where its contigs meet.
    var track = [];
    var colours = D.units.map(function (_, u) { return colour(u); });
    for (g = 0; g < G; ++g) {
        var n = layout[g].length, t = {
            unit: new Int32Array(n), x: new Float64Array(n), w: new Float64Array(n), strand: new Int8Array(n),
            at: new Int32Array(U).fill(-1), joins: []
        };
        var x = 0, record = -1, scale = shrink * (TRACK_W - GAP_PX * D.records[g]) / widest;
        for (var i = 0; i < n; ++i) {
            var p = layout[g][i];
            if (record >= 0 && p[1] !== record) {
                t.joins.push(x + GAP_PX / 2);
                x += GAP_PX;
            }
            record = p[1];
            var w = Math.max(1, D.units[p[0]].length * scale);
            t.unit[i] = p[0]; t.x[i] = x; t.w[i] = w; t.strand[i] = p[4]; t.at[p[0]] = i;
            x += w;
        }
        track.push(t);
    }
    performance.mark('cohort-built');

    // A unit's arrow: forward ones above the axis pointing right, reversed
    // ones below it pointing left; the head at most 5 px long. Drawn on the
    // canvas inset by e px all round, so that neighbours stay apart by a thin
    // white edge without stroking every shape.
    function outline(t, i, to, e) {
        var x = t.x[i] + e, w = t.w[i] - 2 * e, a = Math.min(5, w / 2), y0 = (t.strand[i] > 0 ? 2 : 12) + e;
        var ym = y0 + 5 - e, y1 = y0 + 10 - 2 * e;
        if (t.strand[i] > 0) to(x, y0, x + w - a, y0, x + w, ym, x + w - a, y1, x, y1);
        else to(x + w, y0, x + a, y0, x, ym, x + a, y1, x + w, y1);
    }
    function svgPath(t, i) {
        var d;
        outline(t, i, function () {
            var c = arguments;
            d = 'M' + c[0] + ' ' + c[1] + 'L' + c[2] + ' ' + c[3] + 'L' + c[4] + ' ' + c[5] + 'L' + c[6] + ' ' +
                c[7] + 'L' + c[8] + ' ' + c[9] + 'Z';
        }, 0);
        return d;
    }

    // The canvas's pixels a CSS pixel: the screen's, rounded so that a row
    // is a whole number of them (rows are copied as pixels).
    var dpr = Math.max(1, Math.round((window.devicePixelRatio || 1) * ROW)) / ROW, RH = ROW * dpr;
    var html = ['<svg id="tree" width="' + (TREE_W + 4) + '" height="' + height + '"></svg>' +
                '<canvas id="units" width="' + Math.ceil(TRACK_W * dpr) + '" height="' + G * RH +
                '" style="left:' + (TREE_W + LABEL_W) + 'px;top:' + TOP + 'px;width:' + TRACK_W + 'px;height:' +
                G * ROW + 'px"></canvas>'];
    for (g = 0; g < G; ++g) {
        html.push('<div class="row" data-g="' + g + '" style="left:' + TREE_W + 'px;width:' + (LABEL_W + TRACK_W) +
                  'px"><span class="label" style="width:' + (LABEL_W - 8) + 'px"></span></div>');
    }
    tracks.innerHTML = html.join('');
    var rows = tracks.querySelectorAll('div.row');
    rows.forEach(function (row, g) { row.firstChild.textContent = D.genomes[g] + ' (' + D.types[g] + ')'; });
    var canvas = document.getElementById('units'), ctx = canvas.getContext('2d');

    // Every track is drawn once, in genome order, on a canvas of its own off
    // the page: the axes, each unit filled in all the tracks that hold it at
    // once, and the dashed lines where a draft's contigs meet. Nothing is
    // drawn across rows, so showing the tracks in any order is copying rows
    // of pixels from it.
    var source = document.createElement('canvas');
    source.width = canvas.width;
    source.height = canvas.height;
    (function drawUnits(ctx) {
        ctx.setTransform(dpr, 0, 0, dpr, 0, 0);
        var dy = 0;
        function to(x0, y0, x1, y1, x2, y2, x3, y3, x4, y4) {
            ctx.moveTo(x0, y0 + dy); ctx.lineTo(x1, y1 + dy); ctx.lineTo(x2, y2 + dy); ctx.lineTo(x3, y3 + dy);
            ctx.lineTo(x4, y4 + dy);
            ctx.closePath();
        }
        ctx.strokeStyle = '#94a3b8';
        ctx.lineWidth = 1;
        ctx.beginPath();
        for (var g = 0; g < G; ++g) { ctx.moveTo(0, g * ROW + 12); ctx.lineTo(TRACK_W, g * ROW + 12); }
        ctx.stroke();
        for (var u = 0; u < U; ++u) {
            ctx.fillStyle = colours[u];
            ctx.beginPath();
            for (g = 0; g < G; ++g) {
                var i = track[g].at[u];
                if (i < 0) continue;
                dy = g * ROW;
                outline(track[g], i, to, 0.25);
            }
            ctx.fill();
        }
        ctx.strokeStyle = '#1e293b';
        ctx.setLineDash([2, 2]);
        ctx.beginPath();
        for (g = 0; g < G; ++g) {
            dy = g * ROW;
            track[g].joins.forEach(function (jx) { ctx.moveTo(jx, dy + 2); ctx.lineTo(jx, dy + 22); });
        }
        ctx.stroke();
    })(source.getContext('2d'));
    function showUnits() {
        ctx.clearRect(0, 0, canvas.width, canvas.height);
        for (var g = 0; g < G; ++g) ctx.drawImage(source, 0, g * RH, canvas.width, RH, 0, rowOf[g] * RH, canvas.width, RH);
    }

    // The unit under a point of track g (in its own pixels), or -1: the last
    // unit starting at or before x, if x is within it and y within its
    // strand's half of the track.
    function unitAt(g, x, y) {
        var t = track[g], lo = 0, hi = t.x.length;
        while (lo < hi) {
            var mid = (lo + hi) >> 1;
            if (t.x[mid] <= x) lo = mid + 1; else hi = mid;
        }
        var i = lo - 1;
        if (i < 0 || x >= t.x[i] + t.w[i]) return -1;
        var y0 = t.strand[i] > 0 ? 2 : 12;
        return y >= y0 && y <= y0 + 10 ? i : -1;
    }
    function pointed(ev) {
        if (ev.target !== canvas) return null;
        var r = canvas.getBoundingClientRect(), y = ev.clientY - r.top, row = Math.floor(y / ROW);
        if (row < 0 || row >= G) return null;
        var g = orders[current][row], i = unitAt(g, ev.clientX - r.left, y - row * ROW);
        return i < 0 ? null : { g: g, u: track[g].unit[i] };
    }

    // An outline over the canvas, in the row of track g (it moves with the
    // row): the hovered unit, or the marked one. Made from markup (numbers
    // and a colour only), which gives it the SVG namespace.
    var maker = document.createElement('div');
    function overlay(g, u, cls) {
        maker.innerHTML = '<svg class="over" width="' + TRACK_W + '" height="' + ROW + '" style="left:' + LABEL_W +
            'px"><path class="' + cls + '" data-g="' + g + '" data-u="' + u + '" fill="' + colours[u] + '" d="' +
            svgPath(track[g], track[g].at[u]) + '"/></svg>';
        var o = maker.firstChild;
        rows[g].appendChild(o);
        return o;
    }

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
        rows.forEach(function (row, g) { row.style.top = (TOP + rowOf[g] * ROW) + 'px'; });
        showUnits();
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
    var hover = null, hoverAt = null;
    tracks.addEventListener('mousemove', function (ev) {
        var at = pointed(ev);
        if (at && hoverAt && at.g === hoverAt.g && at.u === hoverAt.u) return;
        if (hover) { hover.remove(); hover = null; }
        canvas.style.cursor = at ? 'pointer' : '';
        hoverAt = at;
        if (!at) return;
        hover = overlay(at.g, at.u, 'hover');
        showUnit(at.u, at.g);
    });
    tracks.addEventListener('mouseleave', function () {
        if (hover) { hover.remove(); hover = null; }
        hoverAt = null;
    });

    // Click: the unit marked in every track, drawn over the faded tracks.
    var marked = -1, marks = [];
    function mark(u) {
        marks.forEach(function (o) { o.remove(); });
        marks = [];
        marked = u === marked ? -1 : u;
        if (marked >= 0) {
            for (var g = 0; g < G; ++g) if (track[g].at[marked] >= 0) marks.push(overlay(g, marked, 'sel'));
        }
        tracks.classList.toggle('has-sel', marked >= 0);
    }
    tracks.addEventListener('click', function (ev) {
        var at = pointed(ev);
        if (at) mark(at.u);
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
    // For the checks and the bench: the units drawn in track g, in its
    // order, and where unit u lies on the screen in it (null: absent).
    window.cohortPage = {
        arrange: arrange, mark: mark, order: function () { return orders[current].slice(); },
        units: function (g) { return Array.from(track[g].unit); },
        box: function (g, u) {
            var i = track[g].at[u];
            if (i < 0) return null;
            var r = canvas.getBoundingClientRect(), y0 = track[g].strand[i] > 0 ? 2 : 12;
            return { x: r.left + track[g].x[i], y: r.top + rowOf[g] * ROW + y0, width: track[g].w[i], height: 10 };
        }
    };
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
