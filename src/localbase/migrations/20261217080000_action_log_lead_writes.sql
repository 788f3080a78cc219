-- Writes of the Project Action Log that must not be split or trusted to the client: a lead's
-- follow-up (journal entry and next action together, under a check that nobody added an entry since
-- the reviewer read the journal), a lead's health project (made once, only for members who may work
-- on the lead), and project records that claim another company than their project's.

-- One follow-up edit of a lead. The lead row is locked first, so two reviewers saving the same lead
-- queue here; the second then finds the first one's entry newest and is refused with 40001. The
-- entry is attributed to the caller and stamped by the clock, whatever the client would have sent.
create or replace function public.save_lead_follow_up(p_opportunity_id uuid, p_workspace_id uuid,
                                                      p_expected_entry_id uuid, p_activity_type text,
                                                      p_summary text, p_due_at timestamptz,
                                                      p_completed_at timestamptz, p_set_owner boolean default false,
                                                      p_owner_member_id uuid default null) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  newest uuid;
  entry_id uuid;
begin
  if auth.uid() is null or not public.is_intelligence_workspace_member(p_workspace_id) then
    raise exception 'Only preconstruction members of the lead''s workspace can update its follow-up.'
      using errcode = '42501';
  end if;
  perform 1 from public.intelligence_opportunities o
   where o.id = p_opportunity_id and o.workspace_id = p_workspace_id
     for update;
  if not found then
    raise exception 'This lead is not in the workspace.' using errcode = '42501';
  end if;
  select a.id into newest from public.intelligence_pursuit_activities a
   where a.opportunity_id = p_opportunity_id
   order by a.created_at desc, a.id desc
   limit 1;
  if newest is distinct from p_expected_entry_id then
    raise exception 'The lead''s journal changed since it was read.' using errcode = '40001';
  end if;
  insert into public.intelligence_pursuit_activities (workspace_id, opportunity_id, activity_type, summary, due_at,
                                                      completed_at, created_at, created_by)
  values (p_workspace_id, p_opportunity_id, coalesce(nullif(btrim(p_activity_type), ''), 'status_update'), p_summary,
          p_due_at, p_completed_at, clock_timestamp(), auth.uid())
  returning id into entry_id;
  update public.intelligence_opportunities o
     set next_action = p_summary,
         updated_at = clock_timestamp(),
         owner_member_id = case when p_set_owner then p_owner_member_id else o.owner_member_id end
   where o.id = p_opportunity_id;
  return entry_id;
end;
$$;
revoke all on function public.save_lead_follow_up(uuid, uuid, uuid, text, text, timestamptz, timestamptz, boolean, uuid)
  from public, anon;
grant execute on function public.save_lead_follow_up(uuid, uuid, uuid, text, text, timestamptz, timestamptz, boolean, uuid)
  to authenticated, service_role;

-- The project that holds a lead's health check: made on the first call, the same id on every later
-- one (the lead row is locked, so two first calls at once make one project). It is kept apart like a
-- tender's planning project, and its creator's commercial flag follows their membership. Only preconstruction
-- members of the lead's workspace may ask; a lead they cannot see is refused the same way.
create or replace function public.ensure_lead_health_workspace(p_opportunity_id uuid) returns uuid
language plpgsql security definer
set search_path = ''
as $$
declare
  lead public.intelligence_opportunities;
  project_id uuid;
begin
  select * into lead from public.intelligence_opportunities o where o.id = p_opportunity_id for update;
  if not found or auth.uid() is null or not public.can_manage_preconstruction(lead.workspace_id) then
    raise exception 'Only preconstruction members of the lead''s workspace can open its health check.'
      using errcode = '42501';
  end if;
  project_id := lead.health_project_id;
  if project_id is null then
    project_id := app_private.create_tender_planning_project(
      lead.workspace_id, coalesce(nullif(btrim(lead.canonical_name), ''), 'Untitled lead'), lead.client_name,
      lead.address, lead.expected_start, null);
    update public.intelligence_opportunities set health_project_id = project_id where id = lead.id;
  end if;
  return project_id;
end;
$$;
revoke all on function public.ensure_lead_health_workspace(uuid) from public, anon;
grant execute on function public.ensure_lead_health_workspace(uuid) to authenticated, service_role;

-- A record names its project's company. One that names another is refused rather than quietly
-- moved, so a client that sends the wrong company learns of it; one that names none is filled in.
create or replace function app_private.project_action_items_stamp() returns trigger
language plpgsql security definer
set search_path = ''
as $$
declare
  project_workspace uuid := (select p.workspace_id from public.projects p where p.id = new.project_id);
begin
  if new.workspace_id is not null and new.workspace_id is distinct from project_workspace then
    raise exception 'A record belongs to its project''s workspace.' using errcode = '42501';
  end if;
  new.workspace_id := project_workspace;
  if tg_op = 'UPDATE' then
    new.updated_at := clock_timestamp();
    new.created_at := old.created_at;
    new.created_by := old.created_by;
  else
    new.created_at := clock_timestamp();
    new.updated_at := new.created_at;
  end if;
  return new;
end;
$$;
revoke all on function app_private.project_action_items_stamp() from public, anon;
