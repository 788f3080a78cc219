-- A project's contract settings, variations with their totals and internal resource estimates,
-- site visits and progress updates, and the completion of the defects workflow together with the
-- project in one transaction.

-- The project belongs to the workspace a row names, so that a row can never borrow the access
-- rules of another company.
create or replace function app_private.project_in_workspace(p_project_id uuid, p_workspace_id uuid) returns boolean
language sql stable security definer
set search_path = ''
as $$
  select exists (select 1 from public.projects p where p.id = p_project_id and p.workspace_id = p_workspace_id)
$$;
revoke all on function app_private.project_in_workspace(uuid, uuid) from public, anon;
grant execute on function app_private.project_in_workspace(uuid, uuid) to authenticated, service_role;

create table public.project_contract_settings (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null unique references public.projects (id) on delete cascade,
  settings_json jsonb not null default '{}'::jsonb,
  updated_at timestamptz not null default now()
);

create table public.variation_logs (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  reference text,
  title text not null,
  description text,
  source_reference text,
  variation_type text not null default 'Add' check (variation_type in ('Add', 'Omit')),
  approval_status text not null default 'Pending'
    check (approval_status in ('Pending', 'Approved', 'Part Approved', 'Rejected', 'Withdrawn')),
  submitted_date date,
  submitted_add_value numeric not null default 0,
  submitted_omit_value numeric not null default 0,
  approved_add_value numeric not null default 0,
  approved_omit_value numeric not null default 0,
  eot_days_claimed numeric not null default 0,
  eot_days_approved numeric not null default 0,
  provisional_allowance numeric,
  approval_date date,
  approved_by text,
  approval_method text,
  approval_evidence_note text,
  approval_received_at timestamptz,
  comments text,
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index variation_logs_project_idx on public.variation_logs (project_id, submitted_date desc);

create table public.variation_internal_resource_estimates (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid not null references public.workspaces (id) on delete cascade,
  source_action_key text not null check (btrim(source_action_key) <> ''),
  items jsonb not null default '[]'::jsonb check (jsonb_typeof(items) = 'array'),
  notes text,
  created_by_name text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  constraint variation_internal_resource_estimates_source_key unique (project_id, source_action_key)
);

create table public.site_visits (
  id uuid primary key default gen_random_uuid(),
  job_id uuid not null references public.projects (id) on delete cascade,
  workspace_id uuid references public.workspaces (id) on delete cascade,
  visit_date timestamptz,
  notes text,
  requirements text,
  materials_notes text,
  labour_notes text,
  risks_issues text,
  photo_urls jsonb,
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);
create index site_visits_job_idx on public.site_visits (job_id, visit_date desc);

create table public.project_progress_updates (
  id uuid primary key default gen_random_uuid(),
  project_id uuid not null references public.projects (id) on delete cascade,
  progress_percentage integer not null check (progress_percentage between 0 and 100),
  summary text,
  work_completed text,
  work_in_progress text,
  upcoming_work text,
  issues_risks text,
  created_by uuid default auth.uid(),
  created_at timestamptz not null default now()
);
create index project_progress_updates_project_idx on public.project_progress_updates (project_id, created_at desc);

create trigger variation_logs_set_updated_at before update on public.variation_logs
  for each row execute function public.set_updated_at();
create trigger site_visits_set_updated_at before update on public.site_visits
  for each row execute function public.set_updated_at();

alter table public.project_contract_settings enable row level security;
alter table public.variation_logs enable row level security;
alter table public.variation_internal_resource_estimates enable row level security;
alter table public.site_visits enable row level security;
alter table public.project_progress_updates enable row level security;

-- Contract settings: read by those who see the project, written by those who may edit it.
create policy project_contract_settings_select on public.project_contract_settings for select
  using (public.can_access_project(project_id, 'view'));
create policy project_contract_settings_insert on public.project_contract_settings for insert
  with check (public.can_access_project(project_id, 'edit'));
create policy project_contract_settings_update on public.project_contract_settings for update
  using (public.can_access_project(project_id, 'edit')) with check (public.can_access_project(project_id, 'edit'));

-- Variations: read by those who see the project's commercial figures, kept by those who manage its
-- variations.
create policy variation_logs_select on public.variation_logs for select
  using (public.has_project_access(project_id, workspace_id, 'view_commercial')
         and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_logs_insert on public.variation_logs for insert
  with check (public.has_project_access(project_id, workspace_id, 'manage_variations')
              and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_logs_update on public.variation_logs for update
  using (public.has_project_access(project_id, workspace_id, 'manage_variations')
         and app_private.project_in_workspace(project_id, workspace_id))
  with check (public.has_project_access(project_id, workspace_id, 'manage_variations')
              and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_logs_delete on public.variation_logs for delete
  using (public.has_project_access(project_id, workspace_id, 'manage_variations')
         and app_private.project_in_workspace(project_id, workspace_id));

-- Resource estimates: read by those who see the project; written by those who edit it or manage
-- its variations (site managers and quantity surveyors).
create policy variation_estimates_select on public.variation_internal_resource_estimates for select
  using (public.has_project_access(project_id, workspace_id, 'view')
         and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_estimates_insert on public.variation_internal_resource_estimates for insert
  with check ((public.has_project_access(project_id, workspace_id, 'edit')
               or public.has_project_access(project_id, workspace_id, 'manage_variations'))
              and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_estimates_update on public.variation_internal_resource_estimates for update
  using ((public.has_project_access(project_id, workspace_id, 'edit')
          or public.has_project_access(project_id, workspace_id, 'manage_variations'))
         and app_private.project_in_workspace(project_id, workspace_id))
  with check ((public.has_project_access(project_id, workspace_id, 'edit')
               or public.has_project_access(project_id, workspace_id, 'manage_variations'))
              and app_private.project_in_workspace(project_id, workspace_id));
create policy variation_estimates_delete on public.variation_internal_resource_estimates for delete
  using ((public.has_project_access(project_id, workspace_id, 'edit')
          or public.has_project_access(project_id, workspace_id, 'manage_variations'))
         and app_private.project_in_workspace(project_id, workspace_id));

-- Site visits and progress updates: read by those who see the project, written by those who may
-- edit it.
create policy site_visits_select on public.site_visits for select
  using (public.can_access_project(job_id, 'view'));
create policy site_visits_insert on public.site_visits for insert
  with check (public.can_access_project(job_id, 'edit')
              and (workspace_id is null or app_private.project_in_workspace(job_id, workspace_id)));
create policy site_visits_update on public.site_visits for update
  using (public.can_access_project(job_id, 'edit'))
  with check (public.can_access_project(job_id, 'edit')
              and (workspace_id is null or app_private.project_in_workspace(job_id, workspace_id)));
create policy site_visits_delete on public.site_visits for delete
  using (public.can_access_project(job_id, 'edit'));

create policy project_progress_updates_select on public.project_progress_updates for select
  using (public.can_access_project(project_id, 'view'));
create policy project_progress_updates_insert on public.project_progress_updates for insert
  with check (public.can_access_project(project_id, 'edit'));
create policy project_progress_updates_update on public.project_progress_updates for update
  using (public.can_access_project(project_id, 'edit')) with check (public.can_access_project(project_id, 'edit'));
create policy project_progress_updates_delete on public.project_progress_updates for delete
  using (public.can_access_project(project_id, 'edit'));

revoke all on public.project_contract_settings, public.variation_logs, public.variation_internal_resource_estimates,
  public.site_visits, public.project_progress_updates from anon;
revoke truncate, references, trigger on public.project_contract_settings, public.variation_logs,
  public.variation_internal_resource_estimates, public.site_visits, public.project_progress_updates from authenticated;
revoke delete on public.project_contract_settings from authenticated;

-- The variation totals of each project the caller may see, read with the caller's own rights.
create view public.project_variation_financial_summary with (security_invoker = true) as
select
  p.id as project_id,
  p.workspace_id,
  p.project_name,
  p.purchase_order_reference,
  p.original_tender_sum,
  p.purchase_order_value,
  coalesce(p.contract_value, p.original_tender_sum, p.purchase_order_value, 0) as starting_contract_sum,
  coalesce(sum(v.submitted_add_value) filter (where v.approval_status <> 'Withdrawn'), 0) as submitted_add_total,
  coalesce(sum(v.submitted_omit_value) filter (where v.approval_status <> 'Withdrawn'), 0) as submitted_omit_total,
  coalesce(sum(v.approved_add_value) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as approved_add_total,
  coalesce(sum(v.approved_omit_value) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as approved_omit_total,
  coalesce(sum(v.submitted_add_value - v.submitted_omit_value) filter (where v.approval_status = 'Pending'), 0)
    as pending_net_total,
  coalesce(sum(v.submitted_add_value - v.submitted_omit_value) filter (where v.approval_status = 'Rejected'), 0)
    as rejected_net_total,
  coalesce(sum(v.provisional_allowance) filter (where v.provisional_allowance is not null), 0)
    as provisional_allowance_total,
  coalesce(sum(v.approved_add_value - v.approved_omit_value)
             filter (where v.provisional_allowance is not null and v.approval_status in ('Approved', 'Part Approved')), 0)
    as provisional_substantiated_total,
  coalesce(sum(v.approved_add_value - v.approved_omit_value - v.provisional_allowance)
             filter (where v.provisional_allowance is not null and v.approval_status in ('Approved', 'Part Approved')), 0)
    as provisional_movement_total,
  coalesce(sum(v.eot_days_claimed) filter (where v.approval_status <> 'Withdrawn'), 0) as eot_claimed_total,
  coalesce(sum(v.eot_days_approved) filter (where v.approval_status in ('Approved', 'Part Approved')), 0)
    as eot_approved_total,
  coalesce(sum(v.eot_days_claimed) filter (where v.approval_status = 'Pending'), 0) as eot_pending_total,
  coalesce(p.contract_value, p.original_tender_sum, p.purchase_order_value, 0)
    + coalesce(sum(v.approved_add_value - v.approved_omit_value)
                 filter (where v.approval_status in ('Approved', 'Part Approved')), 0) as revised_contract_sum
from public.projects p
join public.variation_logs v on v.project_id = p.id and v.workspace_id = p.workspace_id
group by p.id;

revoke all on public.project_variation_financial_summary from anon;
grant select on public.project_variation_financial_summary to authenticated;

-- The live estimates reach the site app and the financial statement as they change.
alter publication supabase_realtime add table public.variation_internal_resource_estimates;

-- Completes a project from its defects workflow: checks the document, stores it as the project's
-- workflow and marks the project completed, all in one transaction, so the document and the
-- project's status never disagree. Refuses with 23514 and the reason, or 42501 without the right.
create or replace function public.complete_project_defects_workflow(p_project_id uuid, p_workflow jsonb)
returns jsonb
language plpgsql security definer
set search_path = ''
as $$
declare
  project public.projects%rowtype;
  problem text;
  doc jsonb := p_workflow;
begin
  project := app_private.editable_project(p_project_id);
  problem := app_private.workflow_completion_problem(p_workflow);
  if problem is not null then
    raise exception '%', problem using errcode = '23514';
  end if;
  if jsonb_typeof(doc) = 'string' then
    doc := (doc #>> '{}')::jsonb;
  end if;
  insert into public.app_settings (id, value, updated_at)
  values ('project:' || project.id::text || ':defects_workflow', doc, now())
  on conflict (id) do update set value = excluded.value, updated_at = excluded.updated_at;
  if project.status is distinct from 'Completed' then
    update public.projects set status = 'Completed', status_changed_at = now() where id = project.id;
  end if;
  return jsonb_build_object('id', project.id, 'status', 'Completed');
end;
$$;
revoke all on function public.complete_project_defects_workflow(uuid, jsonb) from public, anon;
grant execute on function public.complete_project_defects_workflow(uuid, jsonb) to authenticated, service_role;
