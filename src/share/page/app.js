// The mark boats' page: follows the shown result over the live link
// ("events"), shows the course or one buoy (#buoy=N), and steers to a buoy
// from the phone's own position where the browser gives it.
// Every text from the result goes in with textContent, never as markup.
'use strict';

const ARRIVED_METRES = 10;
let result = null;       // the last result received
let connected = false;
let lostAt = null;       // when the live link was lost
let source = null;
let watchId = null;
let fix = null;          // the phone's last position

function el(tag, text, cls) {
  const e = document.createElement(tag);
  if (text !== undefined && text !== null) e.textContent = String(text);
  if (cls) e.className = cls;
  return e;
}

function two(n) { return String(n).padStart(2, '0'); }
function clock(d) { return two(d.getHours()) + ':' + two(d.getMinutes()) + ':' + two(d.getSeconds()); }

// The steering window's figures.
function bearingText(deg) {
  let b = Math.round(((deg % 360) + 360) % 360 * 10) / 10;
  if (b >= 360) b -= 360;
  return b.toFixed(1) + '\u00b0';
}
function distanceText(metres, unit) {
  return unit === 'NM' ? (metres / 1852).toFixed(4) + ' NM' : metres.toFixed(1) + ' m';
}
function speedText(ms) { return (ms * 3600 / 1852).toFixed(1) + ' kn'; }

// The geodesic from one point to another on the WGS84 ellipsoid (Vincenty's
// inverse formula; a mark boat is never near the antipode of its mark).
function inverse(lat1, lon1, lat2, lon2) {
  const a = 6378137, f = 1 / 298.257223563, b = a * (1 - f);
  const rad = Math.PI / 180;
  const L = (lon2 - lon1) * rad;
  const U1 = Math.atan((1 - f) * Math.tan(lat1 * rad)), U2 = Math.atan((1 - f) * Math.tan(lat2 * rad));
  const sinU1 = Math.sin(U1), cosU1 = Math.cos(U1), sinU2 = Math.sin(U2), cosU2 = Math.cos(U2);
  let lambda = L, prev, sinSigma, cosSigma, sigma, cosSqAlpha, cos2SigmaM, sinLambda, cosLambda;
  let iterations = 0;
  do {
    sinLambda = Math.sin(lambda); cosLambda = Math.cos(lambda);
    sinSigma = Math.sqrt((cosU2 * sinLambda) ** 2 + (cosU1 * sinU2 - sinU1 * cosU2 * cosLambda) ** 2);
    if (sinSigma === 0) return { distance: 0, bearing: null };
    cosSigma = sinU1 * sinU2 + cosU1 * cosU2 * cosLambda;
    sigma = Math.atan2(sinSigma, cosSigma);
    const sinAlpha = cosU1 * cosU2 * sinLambda / sinSigma;
    cosSqAlpha = 1 - sinAlpha * sinAlpha;
    cos2SigmaM = cosSqAlpha !== 0 ? cosSigma - 2 * sinU1 * sinU2 / cosSqAlpha : 0;
    const C = f / 16 * cosSqAlpha * (4 + f * (4 - 3 * cosSqAlpha));
    prev = lambda;
    lambda = L + (1 - C) * f * sinAlpha *
      (sigma + C * sinSigma * (cos2SigmaM + C * cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM)));
  } while (Math.abs(lambda - prev) > 1e-12 && ++iterations < 200);
  const uSq = cosSqAlpha * (a * a - b * b) / (b * b);
  const A = 1 + uSq / 16384 * (4096 + uSq * (-768 + uSq * (320 - 175 * uSq)));
  const B = uSq / 1024 * (256 + uSq * (-128 + uSq * (74 - 47 * uSq)));
  const dSigma = B * sinSigma * (cos2SigmaM + B / 4 * (cosSigma * (-1 + 2 * cos2SigmaM * cos2SigmaM) -
    B / 6 * cos2SigmaM * (-3 + 4 * sinSigma * sinSigma) * (-3 + 4 * cos2SigmaM * cos2SigmaM)));
  const distance = b * A * (sigma - dSigma);
  const azimuth = Math.atan2(cosU2 * sinLambda, cosU1 * sinU2 - sinU1 * cosU2 * cosLambda) / rad;
  return { distance: distance, bearing: ((azimuth % 360) + 360) % 360 };
}

function showLink() {
  const link = document.getElementById('link');
  if (connected) {
    link.textContent = 'connected: positions follow the committee boat';
    link.className = 'link ok';
  } else if (lostAt) {
    link.textContent = 'not connected since ' + clock(lostAt);
    link.className = 'link lost';
  } else {
    link.textContent = 'connecting...';
    link.className = 'link';
  }
}

function connect() {
  if (source) source.close();
  source = new EventSource('events');
  source.addEventListener('result', (e) => {
    result = JSON.parse(e.data);
    render();
  });
  source.onopen = () => { connected = true; lostAt = null; showLink(); };
  source.onerror = () => {
    if (connected || !lostAt) lostAt = new Date();
    connected = false;
    showLink();
    // A refused link (a new start of sharing, too many devices) is not
    // retried by the browser itself.
    if (source.readyState === EventSource.CLOSED) setTimeout(connect, 3000);
  };
}

function buoyIndex() {
  const m = /^#buoy=(\d+)$/.exec(location.hash);
  return m ? Number(m[1]) : null;
}

function addPair(dl, label, value) {
  dl.appendChild(el('dt', label));
  dl.appendChild(el('dd', value));
}

function inputsList() {
  const i = result.inputs;
  const dl = el('dl', null, 'inputs');
  addPair(dl, 'Course', i.course);
  addPair(dl, 'Wind', i.wind);
  addPair(dl, 'Length', i.length + ' ' + result.unit);
  addPair(dl, 'Reference', i.reference);
  addPair(dl, 'Position', i.latitude + '  ' + i.longitude);
  addPair(dl, 'Format', result.positionFormat);
  addPair(dl, 'Calculated', clock(new Date(result.calculatedAt)));
  return dl;
}

function renderCourse(main) {
  main.appendChild(el('h1', result.inputs.course));
  main.appendChild(inputsList());
  const list = el('ul', null, 'buoys');
  list.id = 'buoys';
  result.buoys.forEach((b, k) => {
    const li = el('li');
    li.dataset.row = String(k + 1);
    const name = el('a', b.name, 'name');
    name.href = '#buoy=' + (k + 1);
    li.appendChild(name);
    li.appendChild(el('div', b.latitude + '  ' + b.longitude, 'position'));
    const f = b.fromReference;
    if (!b.isReference) {
      let line = 'from ' + result.inputs.reference + ': ' + f.trueBearingText + '\u00b0 T';
      if (f.magneticBearingText) line += '  ' + f.magneticBearingText + '\u00b0 Mag.';
      line += '  ' + f.distanceText + ' ' + result.unit;
      li.appendChild(el('div', line, 'from'));
    }
    if (b.move) li.appendChild(el('div', b.move.text, 'move'));
    list.appendChild(li);
  });
  main.appendChild(list);
  const files = el('p', null, 'buttons');
  for (const [href, text] of [['positions.gpx', 'Download GPX (whole course)'], ['positions.csv', 'Download CSV']]) {
    const a = el('a', text);
    a.href = href;
    a.setAttribute('download', '');
    files.appendChild(a);
  }
  main.appendChild(files);
}

function steerLine() {
  const box = document.getElementById('steer');
  const k = buoyIndex();
  if (!box || !result || !result.shown || !result.buoys[k - 1]) return;
  const b = result.buoys[k - 1];
  box.textContent = '';
  box.classList.remove('arrived');
  if (!window.isSecureContext || !navigator.geolocation) {
    box.textContent = 'Your own position cannot be used here: browsers give it only to secure pages ' +
      '(the https address of the committee boat).';
    return;
  }
  if (!fix) { box.textContent = 'Waiting for your position...'; return; }
  if (fix.error) { box.textContent = 'Your position is not available: ' + fix.error; return; }
  if (b.lat === null || b.lon === null) { box.textContent = 'This buoy has no position.'; return; }
  const leg = inverse(fix.lat, fix.lon, b.lat, b.lon);
  let text = (leg.bearing === null ? '-' : bearingText(leg.bearing)) + ' T';
  if (result.variation !== null && result.variation !== undefined && leg.bearing !== null)
    text += '   ' + bearingText(leg.bearing - result.variation) + ' Mag.';
  text += '   ' + distanceText(leg.distance, result.unit);
  const towards = (leg.bearing !== null && Number.isFinite(fix.speed) && Number.isFinite(fix.heading))
    ? fix.speed * Math.cos((fix.heading - leg.bearing) * Math.PI / 180) : NaN;
  box.appendChild(el('div', text, 'figures'));
  box.appendChild(el('div', Number.isFinite(towards) ? speedText(towards) + ' towards it' : 'speed towards it unknown',
    'speed'));
  if (leg.distance <= ARRIVED_METRES) box.classList.add('arrived');
}

function watchPosition() {
  if (watchId !== null || !window.isSecureContext || !navigator.geolocation) return;
  watchId = navigator.geolocation.watchPosition((p) => {
    fix = { lat: p.coords.latitude, lon: p.coords.longitude,
            speed: p.coords.speed === null ? NaN : p.coords.speed,
            heading: p.coords.heading === null ? NaN : p.coords.heading };
    steerLine();
  }, (e) => { fix = { error: e.message || 'refused' }; steerLine(); },
  { enableHighAccuracy: true, maximumAge: 1000 });
}

function renderBuoy(main, k) {
  const b = result.buoys[k - 1];
  const back = el('a', 'All buoys');
  back.href = '#';
  main.appendChild(el('p')).appendChild(back);
  if (!b) { main.appendChild(el('p', 'This buoy is not in the course any more.', 'notice')); return; }
  main.appendChild(el('h1', b.name));
  main.appendChild(el('div', b.latitude, 'big'));
  main.appendChild(el('div', b.longitude, 'big'));
  if (b.move) main.appendChild(el('p', b.move.text, 'move'));
  const steer = el('div', null, 'steer');
  steer.id = 'steer';
  main.appendChild(steer);
  const buttons = el('p', null, 'buttons');
  if (b.lat !== null && b.lon !== null) {
    const lon = ((b.lon + 540) % 360) - 180;
    const geo = el('a', 'Open in chart app');
    geo.href = 'geo:' + b.lat.toFixed(6) + ',' + lon.toFixed(6);
    buttons.appendChild(geo);
  }
  for (const [href, text] of [['buoy/' + k + '.gpx', 'Download GPX (this buoy)'],
                              ['positions.gpx', 'Download GPX (whole course)']]) {
    const a = el('a', text);
    a.href = href;
    a.setAttribute('download', '');
    buttons.appendChild(a);
  }
  main.appendChild(buttons);
  main.appendChild(inputsList());
  steerLine();
  watchPosition();
}

function render() {
  const main = document.getElementById('main');
  main.textContent = '';
  if (!result) { main.appendChild(el('p', 'Loading the positions...', 'notice')); return; }
  if (!result.shown) {
    const p = el('p', 'no positions: the committee boat is calculating', 'notice');
    p.id = 'empty';
    main.appendChild(p);
    return;
  }
  const k = buoyIndex();
  if (k === null) renderCourse(main); else renderBuoy(main, k);
}

window.addEventListener('hashchange', render);
document.getElementById('https-note').hidden = location.protocol !== 'https:';
showLink();
connect();
