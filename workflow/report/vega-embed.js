/* vegaEmbed for Snakemake's report when it is written offline
   (workflow/scripts/make_report.py): the report page draws its rule graph and
   its two run-time charts with vegaEmbed(target, desc). The rule graph is a
   Vega chart description; the run-time charts are Vega-Lite point charts (a
   measure against the rule names). Debian ships Vega but neither Vega-Lite nor
   vega-embed, so the few Vega-Lite chart descriptions Snakemake writes are turned
   into Vega here and every chart is drawn by Vega alone, as SVG. */
'use strict';

var vegaEmbed = (function () {
    // The Vega-Lite a Snakemake report uses: one layer of points (or circles,
    // squares, ticks) over inline data, x and y each a field, a fixed colour.
    var MARKS = { point: 'circle', circle: 'circle', square: 'square', tick: 'stroke' };
    var TIME_UNITS = {
        year: ['year'], yearmonth: ['year', 'month'], yearmonthdate: ['year', 'month', 'date'],
        yearmonthdatehours: ['year', 'month', 'date', 'hours'],
        yearmonthdatehoursminutes: ['year', 'month', 'date', 'hours', 'minutes'],
        yearmonthdatehoursminutesseconds: ['year', 'month', 'date', 'hours', 'minutes', 'seconds']
    };
    var TIME_FORMAT = { year: '%Y', month: '%b %Y', date: '%b %d, %Y', hours: '%b %d, %Y %H:00',
                        minutes: '%b %d, %Y %H:%M', seconds: '%b %d, %Y %H:%M:%S' };

    function unsupported(what) {
        throw new Error('this Vega-Lite chart description is not one the offline report draws: ' + what);
    }

    function channel(desc, name) {
        var c = desc.encoding && desc.encoding[name];
        if (!c || typeof c.field !== 'string' || !c.type) unsupported(name + ' must name a field and its type');
        if (['quantitative', 'temporal', 'nominal', 'ordinal'].indexOf(c.type) < 0) unsupported(name + ' type ' + c.type);
        if (c.aggregate || c.bin) unsupported(name + ' aggregates or bins');
        return c;
    }

    function fieldRef(name) {
        return 'datum[' + JSON.stringify(name) + ']';
    }

    // One axis channel of the chart: its data field after the transforms, its
    // scale, its axis and the tooltip text for it.
    function axis(c, name, transforms) {
        var out = name + '_value';
        var title = c.axis && c.axis.title !== undefined ? c.axis.title : c.field;
        var scale = { name: name, domain: { data: 'table', field: out }, range: name === 'x' ? 'width' : 'height' };
        var format = null;
        if (c.type === 'quantitative') {
            var type = c.scale && c.scale.type || 'linear';
            if (['linear', 'log', 'sqrt', 'pow', 'symlog'].indexOf(type) < 0) unsupported('scale ' + type);
            scale.type = type;
            scale.nice = true;
            scale.zero = type === 'linear' || type === 'sqrt' || type === 'pow';
            transforms.push({ type: 'formula', as: out, expr: 'toNumber(' + fieldRef(c.field) + ')' });
            // Points a log scale cannot place (zero, negative) are left out, as
            // are missing values.
            transforms.push({ type: 'filter', expr: type === 'log' ? 'datum.' + out + ' > 0' : 'isFinite(datum.' + out + ')' });
        } else if (c.type === 'temporal') {
            scale.type = 'time';
            scale.nice = true;
            transforms.push({ type: 'formula', as: out, expr: 'toDate(' + fieldRef(c.field) + ')' });
            transforms.push({ type: 'filter', expr: 'isValid(datum.' + out + ') && isFinite(+datum.' + out + ')' });
            if (c.timeUnit) {
                var units = TIME_UNITS[c.timeUnit];
                if (!units) unsupported('time unit ' + c.timeUnit);
                transforms.push({ type: 'timeunit', field: out, units: units, as: [out, name + '_end'] });
                format = TIME_FORMAT[units[units.length - 1]];
            }
        } else {
            scale.type = 'point';
            scale.padding = 0.5;
            scale.domain.sort = true;
            if (name === 'y') scale.range = { step: { signal: 'y_step' } };
            else scale.range = { step: { signal: 'x_step' } };
            transforms.push({ type: 'formula', as: out, expr: fieldRef(c.field) });
            transforms.push({ type: 'filter', expr: 'isValid(datum.' + out + ')' });
        }
        var labels = {};
        var angle = c.axis && c.axis.labelAngle;
        if (typeof angle === 'number' && angle !== 0) {
            labels = { update: { angle: { value: angle } } };
            if (name === 'x') {
                labels.update.align = { value: angle < 0 ? 'right' : 'left' };
                labels.update.baseline = { value: 'middle' };
            }
        }
        var ax = { scale: name, orient: name === 'x' ? 'bottom' : 'left', title: title, grid: c.type !== 'nominal' && c.type !== 'ordinal',
                   labelOverlap: true, encode: { labels: labels } };
        if (format) {
            ax.format = format;
            ax.formatType = 'time';
        }
        var tip = c.type === 'temporal'
            ? 'timeFormat(datum.' + out + ', ' + JSON.stringify(format || '%b %d, %Y %H:%M:%S') + ')'
            : 'datum.' + out;
        return { scale: scale, axis: ax, field: out, title: title, tip: tip, discrete: scale.type === 'point' };
    }

    // The Vega chart description that draws a Vega-Lite point chart.
    function fromLite(desc) {
        if (desc.layer || desc.hconcat || desc.vconcat || desc.concat || desc.facet || desc.repeat) unsupported('a composed view');
        var mark = typeof desc.mark === 'string' ? desc.mark : desc.mark && desc.mark.type;
        if (!MARKS[mark]) unsupported('mark ' + mark);
        if (!desc.data || !Array.isArray(desc.data.values)) unsupported('data other than inline values');
        var transforms = [];
        var x = axis(channel(desc, 'x'), 'x', transforms);
        var y = axis(channel(desc, 'y'), 'y', transforms);
        var colour = desc.encoding.color && desc.encoding.color.value || '#4c78a8';
        var filled = mark !== 'point';
        var tooltip = '{' + JSON.stringify(y.title) + ': ' + y.tip + ', ' + JSON.stringify(x.title) + ': ' + x.tip + '}';
        var encode = {
            x: { scale: 'x', field: x.field }, y: { scale: 'y', field: y.field },
            shape: { value: MARKS[mark] }, size: { value: 30 }, opacity: { value: 0.7 },
            tooltip: { signal: tooltip }
        };
        if (mark === 'tick') {
            encode.size = { value: 14 };
            encode.stroke = { value: colour };
            encode.strokeWidth = { value: 1 };
        } else if (filled) {
            encode.fill = { value: colour };
        } else {
            encode.stroke = { value: colour };
            encode.strokeWidth = { value: 2 };
            encode.fill = { value: 'transparent' };
        }
        // As Vega-Lite sizes a chart: continuous axes 200 px, discrete ones 20
        // px a value.
        var signals = [
            { name: 'x_step', value: 20 }, { name: 'y_step', value: 20 },
            x.discrete ? { name: 'width', update: "bandspace(domain('x').length, 1, 0.5) * x_step" } : { name: 'width', value: 200 },
            y.discrete ? { name: 'height', update: "bandspace(domain('y').length, 1, 0.5) * y_step" } : { name: 'height', value: 200 }
        ];
        return {
            $schema: 'https://vega.github.io/schema/vega/v5.json',
            description: desc.description || '',
            autosize: 'pad',
            padding: 5,
            signals: signals,
            data: [{ name: 'table', values: desc.data.values, transform: transforms }],
            scales: [x.scale, y.scale],
            axes: [x.axis, y.axis],
            marks: [{ type: 'symbol', from: { data: 'table' }, encode: { update: encode } }]
        };
    }

    function isLite(desc) {
        return typeof desc.$schema === 'string' && /\/vega-lite\//.test(desc.$schema);
    }

    // vegaEmbed(target, desc): draws the chart into target (an element or a
    // selector); resolves to {view, desc} as vega-embed does, so the report's
    // click handlers attach to the view.
    return function (target, desc) {
        try {
            var el = typeof target === 'string' ? document.querySelector(target) : target;
            if (!el) throw new Error('no element ' + target + ' to draw the chart in');
            var vgSpec = isLite(desc) ? fromLite(desc) : desc;
            var view = new vega.View(vega.parse(vgSpec), { renderer: 'svg', container: el, hover: true });
            return view.runAsync().then(function () { return { view: view, desc: vgSpec }; });
        } catch (e) {
            return Promise.reject(e);
        }
    };
})();
