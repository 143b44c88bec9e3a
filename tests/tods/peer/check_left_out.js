// Compares a tournament of the factory's mock generator whose draws kv
// cannot hold with kv's export of what kvtods imported from it, both read
// through the factory's own functions: every event is there with the same
// accepted entries (players matched by name), undrawn, and the factory
// takes kv's file. Exit 1 on a difference.
'use strict';
const fs = require('fs');
const { tournamentEngine } = require('tods-competition-factory');

const [mockFile, kvFile] = process.argv.slice(2);
const fail = (why) => {
  console.error(`peer: ${kvFile}: ${why}`);
  process.exit(1);
};

// Each event by name: its accepted entries' names, sorted, and its draws.
const eventsOf = (file) => {
  const record = JSON.parse(fs.readFileSync(file, 'utf8'));
  const set = tournamentEngine.setState(record, true);
  if (set.error) fail(`the factory refuses ${file}: ${JSON.stringify(set.error)}`);
  const { participants } = tournamentEngine.getParticipants();
  const name = new Map(participants.map((p) => [p.participantId, p.participantName]));
  const out = new Map();
  for (const ev of tournamentEngine.getTournament().tournamentRecord.events || []) {
    const entries = (ev.entries || [])
      .filter((e) => !['ALTERNATE', 'WITHDRAWN', 'UNGROUPED', 'UNPAIRED'].includes(e.entryStatus))
      .map((e) => name.get(e.participantId))
      .sort();
    out.set(ev.eventName, { entries, draws: (ev.drawDefinitions || []).length });
  }
  return out;
};

const mock = eventsOf(mockFile);
const kv = eventsOf(kvFile);
if (mock.size !== kv.size) fail(`${kv.size} events where the factory's file has ${mock.size}`);
let entries = 0;
for (const [event, want] of mock) {
  const got = kv.get(event);
  if (!got) fail(`no event ${event}`);
  if (!want.draws) fail(`the factory's event ${event} has no draw to leave out`);
  if (got.draws) fail(`${event}: kv holds a draw it reported left out`);
  if (JSON.stringify(got.entries) !== JSON.stringify(want.entries))
    fail(`${event}: entries ${got.entries.join(', ')} where the factory has ${want.entries.join(', ')}`);
  entries += got.entries.length;
}
console.log(`peer: ${kvFile}: ${kv.size} events, ${entries} entries, undrawn, as the factory's file has them`);
