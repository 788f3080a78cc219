-- A lead becomes at most one tender in its workspace. Tenders made twice for one lead (a double
-- click, two estimators at once) are merged first: the oldest stays, and the events, bid approvals
-- and award baseline of the others move to it. The others' planning projects stay where they are,
-- with whatever was planned in them; the kept tender takes a won project from a duplicate when it
-- has none of its own.

create temporary table tender_duplicates as
select t.id as duplicate_id, first_value(t.id) over w as keeper_id, row_number() over w as position
  from public.intelligence_tenders t
 where t.opportunity_id is not null
window w as (partition by t.workspace_id, t.opportunity_id order by t.created_at, t.id);
delete from tender_duplicates where position = 1;

update public.intelligence_tender_events e
   set tender_id = d.keeper_id
  from tender_duplicates d
 where e.tender_id = d.duplicate_id;

update public.intelligence_bid_approval_notifications n
   set tender_id = d.keeper_id
  from tender_duplicates d
 where n.tender_id = d.duplicate_id;

-- One baseline per tender: the kept tender's own, else the newest of its duplicates'.
update public.intelligence_tender_award_baselines b
   set tender_id = moved.keeper_id
  from (select distinct on (d.keeper_id) d.keeper_id, b2.id as baseline_id
          from tender_duplicates d
          join public.intelligence_tender_award_baselines b2 on b2.tender_id = d.duplicate_id
         where not exists (select 1 from public.intelligence_tender_award_baselines k where k.tender_id = d.keeper_id)
         order by d.keeper_id, b2.captured_at desc, b2.id desc) moved
 where b.id = moved.baseline_id;

update public.intelligence_tenders k
   set won_project_id = won.won_project_id
  from (select distinct on (d.keeper_id) d.keeper_id, t.won_project_id
          from tender_duplicates d
          join public.intelligence_tenders t on t.id = d.duplicate_id
         where t.won_project_id is not null
         order by d.keeper_id, t.updated_at desc, t.id desc) won
 where k.id = won.keeper_id and k.won_project_id is null;

delete from public.intelligence_tenders t using tender_duplicates d where t.id = d.duplicate_id;

drop table tender_duplicates;

create unique index intelligence_tenders_workspace_opportunity_key
  on public.intelligence_tenders (workspace_id, opportunity_id);
