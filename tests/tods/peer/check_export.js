// Loads a kvtods export into the competition factory and checks, with the
// factory's own functions, that the match-ups it derives (sides, winners,
// scores, schedule) are those the file kv wrote says, and that the
// finishing order kv gives each round robin group agrees with the factory's
// tally of the group. Exit 1 on a mismatch. --groups: the file's groups are
// played and it need have no schedule.
'use strict';
const fs = require('fs');
const { tournamentEngine, queryGovernor } = require('tods-competition-factory');

const file = process.argv[2];
const groupsFile = process.argv.includes('--groups');
const record = JSON.parse(fs.readFileSync(file, 'utf8'));
const fail = (why) => {
  console.error(`peer: ${file}: ${why}`);
  process.exit(1);
};

const set = tournamentEngine.setState(record, true);
if (set.error) fail(`the factory refuses the record: ${JSON.stringify(set.error)}`);
const { matchUps } = tournamentEngine.allTournamentMatchUps({ inContext: true });
if (!matchUps) fail('the factory lists no matchUps');

// What kv wrote, by matchUpId: the places of its structure and its fields.
const written = new Map();
const walk = (structure, places) => {
  const here = new Map(places);
  for (const a of structure.positionAssignments || []) here.set(a.drawPosition, a);
  for (const s of structure.structures || []) walk(s, here);
  for (const m of structure.matchUps || []) written.set(m.matchUpId, { m, places: here });
};
let drawn = 0;
for (const event of record.events || [])
  for (const draw of event.drawDefinitions || []) {
    drawn++;
    for (const s of draw.structures) walk(s, new Map());
  }

let checked = 0;
let scored = 0;
let scheduled = 0;
for (const mu of matchUps) {
  const w = written.get(mu.matchUpId);
  if (!w) fail(`the factory shows a matchUp kv did not write: ${mu.matchUpId}`);
  written.delete(mu.matchUpId);
  const { m, places } = w;
  const dps = (m.drawPositions || []).filter((d) => d != null).sort((a, b) => a - b);
  if (dps.length === 2 && m.matchUpStatus !== 'BYE') {
    const want = dps.map((d) => (places.get(d) || {}).participantId);
    const got = [1, 2].map((n) => ((mu.sides || []).find((s) => s.sideNumber === n) || {}).participantId);
    if (want[0] && want[1] && (want[0] !== got[0] || want[1] !== got[1]))
      fail(`${mu.matchUpId}: sides ${got} where kv has ${want}`);
    checked++;
  }
  if ((m.winningSide || undefined) !== (mu.winningSide || undefined))
    fail(`${mu.matchUpId}: winning side ${mu.winningSide} where kv has ${m.winningSide}`);
  if (m.matchUpStatus !== mu.matchUpStatus)
    fail(`${mu.matchUpId}: status ${mu.matchUpStatus} where kv has ${m.matchUpStatus}`);
  if (m.score) {
    if (!mu.score || mu.score.scoreStringSide1 !== m.score.scoreStringSide1)
      fail(`${mu.matchUpId}: score ${JSON.stringify(mu.score)} where kv has ${m.score.scoreStringSide1}`);
    scored++;
  }
  const item = (type) => ((m.timeItems || []).find((t) => t.itemType === type) || {}).itemValue;
  const date = item('SCHEDULE.DATE');
  if (date) {
    const s = mu.schedule || {};
    const want = [date, item('SCHEDULE.TIME.SCHEDULED'), item('SCHEDULE.ASSIGNMENT.VENUE'),
      item('SCHEDULE.ASSIGNMENT.COURT')];
    const got = [s.scheduledDate, s.scheduledTime, s.venueId, s.courtId];
    if (JSON.stringify(want) !== JSON.stringify(got))
      fail(`${mu.matchUpId}: schedule ${got} where kv has ${want}`);
    if (!s.venueName || !s.courtName) fail(`${mu.matchUpId}: the factory finds no venue or court`);
    scheduled++;
  }
}
if (written.size) fail(`the factory lost ${written.size} matchUps, e.g. ${written.keys().next().value}`);

// Round robin groups: kv ranks by its score method (by default set
// difference first, then the tied players' own match, share of sets, share
// of games); the factory by its tally policy. They must agree wherever one
// player is ahead of another on matches won and on set difference both, and
// on the whole order of a complete group where no two players are level on
// either; kv's places are 1..n for the players who have played.
let groups = 0;
let ordered = 0;
for (const event of record.events || [])
  for (const draw of event.drawDefinitions || [])
    for (const container of draw.structures)
      for (const group of container.structures || []) {
        const mine = matchUps.filter((m) => m.structureId === group.structureId);
        const played = mine.filter((m) => m.winningSide);
        if (!played.length) continue;
        groups++;
        const { participantResults } = queryGovernor.tallyParticipantResults({ matchUps: mine });
        const kv = new Map();
        for (const a of group.positionAssignments || []) {
          const tally = (a.extensions || []).find((x) => x.name === 'tally');
          if (tally) kv.set(a.participantId, tally.value.groupOrder);
        }
        const players = [...kv.keys()];
        const places = [...kv.values()].sort((a, b) => a - b);
        if (places.some((p, k) => p !== k + 1)) fail(`${group.structureId}: kv's places ${places}`);
        const tallied = (p) => participantResults[p] || {};
        const diff = (p) => (tallied(p).setsWon || 0) - (tallied(p).setsLost || 0);
        const won = (p) => tallied(p).matchUpsWon || 0;
        for (const a of players)
          for (const b of players)
            if (won(a) > won(b) && diff(a) > diff(b) && kv.get(a) > kv.get(b))
              fail(`${group.structureId}: kv puts ${b} (${won(b)} won, sets ${diff(b)}) above ` +
                `${a} (${won(a)} won, sets ${diff(a)})`);
        const level = players.some((a) => players.some((b) => a !== b &&
          (won(a) === won(b) || diff(a) === diff(b))));
        if (played.length === mine.length && !level) {
          for (const p of players)
            if (tallied(p).groupOrder !== kv.get(p))
              fail(`${group.structureId}: ${p} finishes ${kv.get(p)} where the factory has ${tallied(p).groupOrder}`);
          ordered++;
        }
      }
if (groupsFile && !groups) fail('no group has a result');
if (!checked || !scored || (!scheduled && !groupsFile))
  fail(`too little to check: ${checked} ${scored} ${scheduled}`);
console.log(`peer: ${file}: ${drawn} draws, ${matchUps.length} matchUps, ${checked} with both sides, ` +
  `${scored} scores and ${scheduled} schedules as kv holds them; ${groups} groups played, ` +
  `${ordered} in the factory's order`);
