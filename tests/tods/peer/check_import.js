// Compares a tournament of the factory's mock generator with kv's export of
// what kvtods imported from it, both read through the factory's own
// functions: every matchUp of every structure (a knockout's by round and
// position, a group's by its two players) must have the same players, the
// same status, the same winner and the same games set by set. Players are
// matched by name, as kv gives them ids of its own. Exit 1 on a difference.
// With --by-players (a compass with byes, whose structures kv holds without
// their rounds and structures of byes alone) a knockout's matchUps are
// matched by their two players in place of round and position, and each
// structure must have as many matchUps that are not byes.
'use strict';
const fs = require('fs');
const { tournamentEngine } = require('tods-competition-factory');

const [mockFile, kvFile, mode] = process.argv.slice(2);
const byPlayers = mode === '--by-players';
const fail = (why) => {
  console.error(`peer: ${kvFile}: ${why}`);
  process.exit(1);
};

// Every matchUp of a record by a key that both records share.
const matchUpsOf = (file) => {
  const record = JSON.parse(fs.readFileSync(file, 'utf8'));
  const set = tournamentEngine.setState(record, true);
  if (set.error) fail(`the factory refuses ${file}: ${JSON.stringify(set.error)}`);
  const { matchUps } = tournamentEngine.allTournamentMatchUps({ inContext: true });
  const out = new Map();
  const notBye = new Map();
  for (const mu of matchUps) {
    const structure = (mu.structureName || '').replace(/\s+/g, '').toUpperCase();
    const sides = [1, 2].map((n) => {
      const side = (mu.sides || []).find((s) => s.sideNumber === n) || {};
      return (side.participant && side.participant.participantName) || null;
    });
    const group = mu.roundRobin || /^GROUP/.test(structure);
    if (mu.matchUpStatus !== 'BYE') notBye.set(structure, (notBye.get(structure) || 0) + 1);
    if (byPlayers && !group && !(sides[0] && sides[1])) continue;
    const key = group || byPlayers
      ? `${structure} ${[...sides].sort().join(' v ')}`
      : `${structure} R${mu.roundNumber} P${mu.roundPosition}`;
    // Games by player: kv keeps the winner's side first.
    const sets = ((mu.score && mu.score.sets) || [])
      .filter((s) => s.side1Score != null || s.side2Score != null)
      .map((s) => [[sides[0], s.side1Score || 0], [sides[1], s.side2Score || 0]]
        .sort((a, b) => String(a[0]).localeCompare(String(b[0]))));
    const winner = mu.winningSide ? sides[mu.winningSide - 1] : null;
    out.set(key, { id: mu.matchUpId, status: mu.matchUpStatus, sides, winner, sets });
  }
  out.notBye = notBye;
  return out;
};

const mock = matchUpsOf(mockFile);
const kv = matchUpsOf(kvFile);
if (mock.size !== kv.size) fail(`${kv.size} matchUps where the factory's file has ${mock.size}`);
let played = 0;
let withSides = 0;
for (const [key, want] of mock) {
  const got = kv.get(key);
  if (!got) fail(`no matchUp ${key} (${want.id})`);
  const players = (m) => [...m.sides].sort().join(' v ');
  if (players(got) !== players(want)) fail(`${key}: ${players(got)} where the factory has ${players(want)}`);
  if (got.status !== want.status) fail(`${key}: status ${got.status} where the factory has ${want.status}`);
  if (got.winner !== want.winner) fail(`${key}: winner ${got.winner} where the factory has ${want.winner}`);
  if (JSON.stringify(got.sets) !== JSON.stringify(want.sets))
    fail(`${key}: sets ${JSON.stringify(got.sets)} where the factory has ${JSON.stringify(want.sets)}`);
  if (want.winner) played++;
  if (want.sides[0] && want.sides[1]) withSides++;
}
if (!played) fail('the factory played no matchUp');
for (const [structure, n] of new Map([...mock.notBye, ...kv.notBye]))
  if ((mock.notBye.get(structure) || 0) !== (kv.notBye.get(structure) || 0))
    fail(`${structure}: ${kv.notBye.get(structure) || 0} matchUps that are not byes where the ` +
      `factory's file has ${mock.notBye.get(structure) || 0}`);
console.log(`peer: ${kvFile}: ${kv.size} matchUps, ${withSides} with both players, ` +
  `${played} decided, as the factory's file has them`);
