// Writes tournaments of the factory's own mock generator, each played part
// way, for kvtods to import: DIR/<kind>.json.
'use strict';
const fs = require('fs');
const path = require('path');
const { mocksEngine } = require('tods-competition-factory');

const dir = process.argv[2];
const kinds = {
  single_elimination: { drawSize: 32, participantsCount: 27, drawType: 'SINGLE_ELIMINATION' },
  feed_in: { drawSize: 32, participantsCount: 32, drawType: 'FEED_IN_CHAMPIONSHIP_TO_R16' },
  round_robin: { drawSize: 12, participantsCount: 12, drawType: 'ROUND_ROBIN' },
  compass: { drawSize: 16, participantsCount: 16, drawType: 'COMPASS' },
};
for (const [name, profile] of Object.entries(kinds)) {
  const { tournamentRecord } = mocksEngine.generateTournamentRecord({
    drawProfiles: [{ ...profile, outcomes: [] }],
    startDate: '2026-02-01', endDate: '2026-02-05',
    completeAllMatchUps: false,
  });
  const played = mocksEngine.generateTournamentRecord({
    drawProfiles: [{ ...profile, completionGoal: 10 }],
    startDate: '2026-02-01', endDate: '2026-02-05', randomWinningSide: true,
  }).tournamentRecord;
  fs.writeFileSync(path.join(dir, `${name}.json`), JSON.stringify(played || tournamentRecord, null, 1));
}
